// Kyr2Rep's body-block packer over any reply text. The first byte chooses
// the wrap width. No output line may be longer than the width, and no
// character other than a blank may be lost or invented. The blocks must be
// those of the packing rules played as written down (reference_stream).
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/kyr_config.h"
#include "formats/reply_writer.h"
#include "fuzz/fuzz_support.h"
#include "platform/dos_text.h"

namespace {

// The packing rules as written down: each line whole, its line end a
// blank, lines broken at the last blank at or before the
// width, the whole text packed.
std::string reference_stream(std::string_view file, std::uint16_t width) {
  const std::string text = dov::dos::dos_text(file);
  const char line_end = static_cast<char>(dov::qwk_block::line_end);
  std::string pending, stream;
  std::size_t at = 0;
  const auto cut_block = [&] {
    if (pending.size() > 128) {
      stream += pending.substr(0, 128);
      pending.erase(0, 128);
    }
  };
  while (at < text.size()) {
    std::size_t n = 0;
    while (at + n < text.size())
      if (text[at + n++] == '\n') break;
    std::string piece = text.substr(at, n);
    at += n;
    if (!piece.empty() && piece.back() == '\n') piece.back() = ' ';
    while (piece.size() > width) {
      std::size_t k = width;
      while (k > 0 && piece[k] != ' ') --k;
      if (k > 0) {
        pending += piece.substr(0, k) + line_end;
        piece.erase(0, k + 1);
      } else {
        pending += piece.substr(0, width) + line_end;
        piece.erase(0, width);
      }
      cut_block();
    }
    if (!piece.empty()) pending += piece + line_end;
    cut_block();
  }
  if (!pending.empty()) {
    pending.resize(128, ' ');
    stream += pending;
  }
  return stream;
}

bool counts(char c) { return c != ' ' && c != '\n' && c != static_cast<char>(dov::qwk_block::line_end); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint16_t width = (data[0] & 1) ? dov::config::wrap_width_qwk72 : dov::config::wrap_width_normal;
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
  // Input bytes 0xE3 would read as line ends in the output; leave them out
  // of the text so every output line end is one the packer made.
  std::string text;
  for (char c : raw)
    if (c != static_cast<char>(dov::qwk_block::line_end)) text += c;

  const auto blocks = dov::reply::pack_body(text, width);
  std::string stream;
  for (const auto& b : blocks) stream.append(reinterpret_cast<const char*>(b.data()), b.size());
  dov::fuzz::check(stream == reference_stream(text, width), "the blocks differ from the packing rules");
  // Every line ends with 0xE3 and is at most the width plus the blank that
  // replaced its line end; after the last one comes only padding.
  {
    std::size_t line = 0;
    for (char c : stream) {
      if (c == static_cast<char>(dov::qwk_block::line_end)) {
        dov::fuzz::check(line <= width + 1u, "a line longer than the width");
        line = 0;
      } else {
        ++line;
      }
    }
    const std::size_t last_end = stream.rfind(static_cast<char>(dov::qwk_block::line_end));
    if (!stream.empty()) {
      dov::fuzz::check(last_end != std::string::npos, "no line end at all");
      dov::fuzz::check(stream.find_first_not_of(' ', last_end + 1) == std::string::npos, "text after the last line end");
    }
  }
  {
    std::size_t given = 0, kept = 0;
    for (char c : dov::dos::dos_text(text))
      if (counts(c)) ++given;
    for (char c : stream)
      if (counts(c)) ++kept;
    dov::fuzz::check(given == kept, "a character was lost or invented");
  }
  return 0;
}
