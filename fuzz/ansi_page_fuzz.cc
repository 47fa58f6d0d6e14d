// The ANSI page converter over any board text file. The first byte
// chooses how the file is split into feeds; the split must not change the
// page, the cursor stays on the page, and the written lines keep their
// shape (at most 77 characters, no line end inside, a final empty line),
// and the text is the one the conversion rules give when played as
// written down (reference_text).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/decimal.h"
#include "formats/ansi_page.h"
#include "fuzz/fuzz_support.h"

namespace {

// Numbers are read as everywhere in the package (common/decimal.h).
int decimal(std::string_view t) { return dov::read_decimal_signed(t); }

// The page played one byte at a time by the rules, then written.
std::string reference_text(std::span<const std::uint8_t> file) {
  char page[50][81];
  for (auto& r : page) {
    std::memset(r, ' ', 80);
    r[80] = '\0';
  }
  int row = 0, column = 0, saved_row = 0, saved_column = 0;
  std::size_t at = 0;
  // The next byte of the DOS text file, -1 at its end.
  const auto next = [&]() -> int {
    while (at < file.size()) {
      const std::uint8_t c = file[at++];
      if (c == 0x1A) {
        at = file.size();
        return -1;
      }
      if (c != '\r') return c;
    }
    return -1;
  };
  const auto line_feed = [&] {
    column = 0;
    if (row < 49) ++row;
  };
  for (int c = next(); c >= 0; c = next()) {
    if (c == 0x1B) {
      std::string parameter;
      if (next() < 0) break;
      int f;
      while ((f = next()) >= 0 && std::string_view("HABCDfRnsuJKmhIlpq").find(static_cast<char>(f)) == std::string_view::npos) {
        if (parameter.size() < 8) parameter += static_cast<char>(f);
        else parameter[7] = static_cast<char>(f);
      }
      if (f < 0) break;
      const int n = !parameter.empty() ? decimal(parameter) : (f >= 'A' && f <= 'D') ? 1 : 0;
      switch (f) {
        case 'H': case 'f':
          row = n - 1;
          if (parameter.size() > 2 && parameter[1] == ';') column = decimal(parameter.substr(2)) - 1;
          else if (parameter.size() > 3 && parameter[2] == ';') column = decimal(parameter.substr(3)) - 1;
          else column = 0;
          break;
        case 'A': row -= n; break;
        case 'B': row += n; break;
        case 'C': column += n; break;
        case 'D': column -= n; break;
        case 's': saved_column = column; saved_row = row; break;
        case 'u': column = saved_column; row = saved_row; break;
        case 'J':
          if (n == 2) {
            for (auto& r : page) std::memset(r, ' ', 80);
            row = column = 0;
          }
          break;
        case 'K': std::memset(page[row] + column, ' ', static_cast<std::size_t>(80 - column)); break;
        default: break;
      }
      if (column < 0) column = 0;
      if (column >= 80) {
        column = 0;
        ++row;
      }
      if (row < 0) row = 0;
      if (row >= 50) row = 49;
    } else if (c == '\n') {
      line_feed();
    } else {
      page[row][column++] = static_cast<char>(c);
      if (column == 80) line_feed();
    }
  }
  int last = 0;
  for (int r = 49; r >= 1 && last == 0; --r)
    for (int k = 0; k < 80 && page[r][k] != '\0'; ++k)
      if (std::string_view(" \t\n\v\f\r").find(page[r][k]) == std::string_view::npos) last = r;
  std::string out;
  for (int r = 0; r <= last; ++r) {
    std::size_t length = 0;
    while (length < 77 && page[r][length] != '\0') ++length;
    while (length > 1 && page[r][length - 1] == ' ') --length;
    out.append(page[r], length);
    out += "\r\n";
  }
  return out + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = data[0] % 37 + 1;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  static dov::ansi_page whole;  // 4 KB page: reused, as the converter does
  whole.reset();
  whole.feed(file);
  std::string text;
  whole.append_text(text);
  const std::string expected = reference_text(file);
  if (text != expected && std::getenv("DOV_FUZZ_SHOW"))  // both pages, to see where they part
    std::fprintf(stderr, "%s\n----\n%s\n", text.c_str(), expected.c_str());
  dov::fuzz::check(text == expected, "the page differs from the conversion rules");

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
