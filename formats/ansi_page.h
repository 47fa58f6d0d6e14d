// The ANSI converter: plays a board's text file (welcome screen, news,
// bulletin), ANSI escape sequences and all, onto a page of 50 rows by 80
// columns as a terminal would, and gives the page back as plain lines.
//
// Input is a DOS text file: carriage returns are dropped and a byte 0x1A
// ends it. Cursor movement, save and restore, clearing the page and the
// rest of a row take effect; colours, modes and reports vanish. Memory is
// the page and an 8-character parameter text, whatever the input holds
// (endless sequences and parameters of any length included).
//
// Use: feed() the file's bytes in pieces of any size, then write_lines()
// (or append_text()) once. reset() makes the object ready for the next
// file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace dov {

class ansi_page {
 public:
  static constexpr int rows = 50;
  static constexpr int columns = 80;
  // Each row is stored with a terminating zero.
  static constexpr std::size_t row_stride = columns + 1;
  // A written row holds at most this many characters (columns 0 to 76).
  static constexpr std::size_t written_columns = 77;
  // Longest parameter text kept; later bytes replace its last character.
  static constexpr std::size_t max_parameter = 8;
  // Bytes that end an escape sequence.
  static constexpr std::string_view final_characters = "HABCDfRnsuJKmhIlpq";

  static constexpr std::uint8_t escape = 0x1B;
  static constexpr std::uint8_t line_feed = 0x0A;
  static constexpr std::uint8_t carriage_return = 0x0D;
  static constexpr std::uint8_t end_of_file = 0x1A;

  ansi_page() { reset(); }

  // A blank page, cursor and saved cursor at row 0, column 0, input open.
  void reset();

  // Plays the next bytes of the file. Bytes after an end-of-file byte
  // (0x1A) are ignored. An escape sequence may be split across calls; one
  // still open when the input ends has no effect.
  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes) {
    feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

  // Hands the page on as lines, without line ends, by calling
  // sink(std::string_view line): rows 0 to the last row that holds
  // anything but white space (at least row 0), each cut after column 76
  // and at its first zero byte, blanks removed from its end down to
  // column 1 (a blank row is one space), then one empty line.
  template <class Sink>
  void write_lines(Sink&& sink) const {
    const int last = last_row();
    for (int row = 0; row <= last; ++row) sink(row_text(row));
    sink(std::string_view());
  }

  // Appends the lines of write_lines() to `out`, each followed by a DOS
  // line end (carriage return, line feed).
  void append_text(std::string& out) const;

  // The row's written text (see write_lines).
  std::string_view row_text(int row) const;
  // The highest row written out.
  int last_row() const;

  // The page's stored cells of a row (80 bytes), the cursor and whether
  // the input has ended; for tests.
  std::string_view cells(int row) const {
    return {page_.data() + static_cast<std::size_t>(row) * row_stride, columns};
  }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool input_ended() const { return state_ == state::ended; }

 private:
  enum class state : std::uint8_t {
    text,        // plain text
    introducer,  // the byte after escape, ignored ('[')
    parameter,   // collecting the parameter text up to a final character
    ended        // 0x1A seen
  };

  void put_text(std::uint8_t c);
  void new_line();
  void run_sequence(char final_character);
  void clamp_cursor();
  char& cell(int row, int column) {
    return page_[static_cast<std::size_t>(row) * row_stride + static_cast<std::size_t>(column)];
  }

  std::array<char, rows * row_stride> page_{};
  int row_ = 0;
  int column_ = 0;
  int saved_row_ = 0;
  int saved_column_ = 0;
  state state_ = state::text;
  std::array<char, max_parameter> parameter_{};
  std::size_t parameter_length_ = 0;
  // The final characters as a 256-entry table, for one look-up per byte.
  static const std::array<bool, 256> is_final_;
};

// Resets the page and plays an open file onto it, read in pieces until it
// ends (or its 0x1A); the file is not closed. False when reading fails.
bool play_file(ansi_page& page, std::FILE* in);

// Converts a whole file's bytes into the converter's text (lines with DOS
// line ends, the final empty line included); a convenience for tests and
// small files.
std::string convert_ansi_text(std::string_view file_bytes);

}  // namespace dov
