// The message body decoder over any text blocks. The first byte chooses
// how the text is split into feeds; the split must not change the lines,
// no line may outgrow the mailbag's line, and no character other than a
// blank may be lost or invented before the last line end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "qwk2kyr/body_decoder.h"

namespace {

bool is_line_end(std::uint8_t c) {
  return c == dov::body_decoder::qwk_line_end || c == dov::body_decoder::line_feed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 131 + 1;
  const std::span<const std::uint8_t> text(data + 1, size - 1);

  const std::vector<std::string> whole = dov::decode_body(text);

  std::vector<std::string> pieces;
  dov::body_decoder decoder;
  // Leftovers of an earlier message must not leak into the next one.
  decoder.start_message();
  decoder.feed(text.first(text.size() / 2), [](std::string_view) {});
  decoder.start_message();
  for (std::size_t at = 0; at < text.size(); at += step) {
    const std::size_t n = std::min(step, text.size() - at);
    decoder.feed(text.subspan(at, n), [&](std::string_view line) { pieces.emplace_back(line); });
  }
  dov::fuzz::check(pieces == whole, "the split of the text changed the lines");

  std::size_t kept = 0;
  for (const std::string& line : whole) {
    dov::fuzz::check(line.size() <= dov::body_decoder::max_line_length, "a line over 80 characters");
    if (line.size() == dov::body_decoder::max_line_length)
      dov::fuzz::check(line.starts_with(dov::body_decoder::origin_prefix), "an 80-character line that is no origin line");
    for (char c : line) {
      dov::fuzz::check(!is_line_end(static_cast<std::uint8_t>(c)), "a line end inside a line");
      if (c != ' ') ++kept;
    }
  }
  std::size_t last_end = text.size();
  while (last_end > 0 && !is_line_end(text[last_end - 1])) --last_end;
  std::size_t given = 0;
  for (std::size_t i = 0; i < last_end; ++i)
    if (!is_line_end(text[i]) && text[i] != ' ') ++given;
  // Every character up to the last line end comes out once; the broken
  // lines after it (the padding side) may hand on some more.
  dov::fuzz::check(kept >= given, "a character was lost");
  std::size_t all = 0;
  for (std::uint8_t c : text)
    if (!is_line_end(c) && c != ' ') ++all;
  dov::fuzz::check(kept <= all, "a character was invented");
  return 0;
}
