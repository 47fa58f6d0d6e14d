// The ANSI page converter over any board text file. The first byte
// chooses how the file is split into feeds; the split must not change the
// page, the cursor stays on the page, and the written lines keep their
// shape (at most 77 characters, no line end inside, a final empty line).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "qwk2kyr/ansi_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 37 + 1;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  static dov::ansi_page whole;  // 4 KB page: reused, as the converter does
  whole.reset();
  whole.feed(file);
  std::string text;
  whole.append_text(text);

  static dov::ansi_page split;
  split.reset();
  split.feed(std::string_view("leftover\x1b[5;5H"));
  split.reset();
  for (std::size_t at = 0; at < file.size(); at += step)
    split.feed(file.subspan(at, std::min(step, file.size() - at)));
  std::string split_text;
  split.append_text(split_text);
  dov::fuzz::check(text == split_text, "the split of the file changed the page");

  using page = dov::ansi_page;
  dov::fuzz::check(whole.cursor_row() >= 0 && whole.cursor_row() < page::rows, "cursor row off the page");
  dov::fuzz::check(whole.cursor_column() >= 0 && whole.cursor_column() < page::columns,
                   "cursor column off the page");
  const int last = whole.last_row();
  dov::fuzz::check(last >= 0 && last < page::rows, "last row off the page");
  std::size_t lines = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    dov::fuzz::check(end != std::string::npos, "a line without its line end");
    const std::string_view line(text.data() + at, end - at);
    dov::fuzz::check(line.size() <= page::written_columns, "a line over 77 characters");
    dov::fuzz::check(line.find('\n') == std::string_view::npos, "a line feed inside a line");
    // Only a zero byte in column 0 writes a page row as an empty line.
    if (static_cast<int>(lines) <= last)
      dov::fuzz::check(!line.empty() || whole.cells(static_cast<int>(lines))[0] == '\0',
                       "a page row written empty");
    ++lines;
    at = end + 2;
  }
  dov::fuzz::check(lines == static_cast<std::size_t>(last) + 2, "wrong number of lines");
  dov::fuzz::check(text.ends_with("\r\n\r\n"), "no final empty line");
  return 0;
}
