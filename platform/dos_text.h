// Reading DOS text files the way the package's stream library does: carriage
// returns are dropped, a byte 0x1A ends the file, and lines are taken in
// pieces of a set size, as a fixed line buffer takes them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dov::dos {

constexpr char dos_end_of_file = 0x1A;

// The text a DOS program reads from `bytes` in text mode: every carriage
// return removed, everything from the first 0x1A on cut off. Other bytes,
// NUL included, are kept as they are.
std::string dos_text(std::string_view bytes);

// Takes pieces of a text (as `dos_text` gives it) one after the other.
class piece_reader {
 public:
  explicit piece_reader(std::string_view text) : rest_(text) {}
  // The next piece: the characters up to and including the next line feed,
  // at most `limit` of them (limit >= 1). A longer line comes out as several
  // pieces. Empty when the text is used up.
  std::optional<std::string_view> next(std::size_t limit);
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// The piece without its line feed and without blanks, tabs and other white
// space at both ends.
std::string_view trim_white(std::string_view text);

}  // namespace dov::dos
