// The message body decoder over any text blocks. The first byte chooses
// how the text is split into feeds; the split must not change the lines,
// no line may outgrow the mailbag's line, and no character other than a
// blank may be lost or invented before the last line end. The lines must
// also be those of the decoding rules played byte by byte, as written
// down (reference_decode), an origin line over 80 characters broken at 80
// and, as the decoder promises, a run of blanks or zero bytes still open
// at the end of the message left unplayed (so padding never completes a
// line through a break).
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

// The decoding rules, one byte at a time, without the decoder's shortcuts.
std::vector<std::string> reference_decode(std::span<const std::uint8_t> text) {
  if (!text.empty() && (text.back() == ' ' || text.back() == 0)) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == text.back()) --n;
    text = text.first(n);
  }
  std::vector<std::string> out;
  std::string line;
  std::size_t break_column = 0;
  const auto carry_from = [&](std::size_t cut) {
    out.push_back(line.substr(0, cut));
    std::size_t from = cut;
    if (from < line.size() && line[from] == ' ') ++from;
    line.erase(0, from);
    break_column = line.size();
  };
  for (std::uint8_t c : text) {
    if (is_line_end(c)) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
      line.clear();
      break_column = 0;
      continue;
    }
    const std::size_t column = line.size();
    line.push_back(static_cast<char>(c));
    if (c == ' ' && column < 79 && break_column + 1 < column) break_column = column;
    if (line.size() > 79) {
      if (!line.starts_with(" * Origin: ")) carry_from(break_column != 0 ? break_column : 78);
      else if (line.size() > 80) carry_from(80);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 131 + 1;
  const std::span<const std::uint8_t> text(data + 1, size - 1);

  const std::vector<std::string> whole = dov::decode_body(text);
  dov::fuzz::check(whole == reference_decode(text), "the lines differ from the decoding rules");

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
