/*
 * Plays bytes onto a fixed page with a small state machine and reads the page back as trimmed
 * lines. feed() sends each byte to put_text(), new_line() or the parameter text, and a final
 * character makes run_sequence() act on what was collected. The state lives in the object, so a
 * sequence may begin in one call and end in the next. The cursor is back inside the page after
 * every byte, which cell() relies on, as it checks no bounds.
 */
#include "formats/ansi_page.h"

#include <cstring>

#include "common/decimal.h"

namespace dov {

namespace {

std::array<bool, 256> final_table() {
  std::array<bool, 256> table{};
  for (char c : ansi_page::final_characters) table[static_cast<unsigned char>(c)] = true;
  return table;
}

// White space as the C library's isspace() sees it in the C locale.
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

const std::array<bool, 256> ansi_page::is_final_ = final_table();

void ansi_page::reset() {
  std::memset(page_.data(), ' ', page_.size());
  // The fill above also covers column 80, so the closing zeros are put back after it.
  for (int row = 0; row < rows; ++row) page_[static_cast<std::size_t>(row) * row_stride + columns] = '\0';
  row_ = column_ = 0;
  saved_row_ = saved_column_ = 0;
  state_ = state::text;
  parameter_length_ = 0;
}

void ansi_page::feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t c : bytes) {
    if (state_ == state::ended) return;
    // Dropped before the state is looked at, so a carriage return inside a sequence does not
    // disturb it either.
    if (c == carriage_return) continue;
    if (c == end_of_file) {
      // An escape sequence still open here has no effect.
      state_ = state::ended;
      return;
    }
    switch (state_) {
      case state::text:
        if (c == escape) {
          parameter_length_ = 0;
          state_ = state::introducer;
        } else if (c == line_feed) {
          new_line();
        } else {
          put_text(c);
        }
        break;
      case state::introducer:
        // The byte is not checked: even a final letter such as 'H' is passed over here and ends
        // nothing.
        state_ = state::parameter;
        break;
      case state::parameter:
        if (is_final_[c]) {
          run_sequence(static_cast<char>(c));
          state_ = state::text;
        } else if (parameter_length_ < max_parameter) {
          parameter_[parameter_length_++] = static_cast<char>(c);
        } else {
          // With eight characters stored, "123456789" ends up as "12345679".
          parameter_[max_parameter - 1] = static_cast<char>(c);
        }
        break;
      case state::ended:
        return;
    }
  }
}

void ansi_page::new_line() {
  column_ = 0;
  // The page does not scroll: on row 49 the cursor only returns to column 0, and further text
  // overwrites that row.
  if (row_ < rows - 1) ++row_;
}

void ansi_page::put_text(std::uint8_t c) {
  cell(row_, column_) = static_cast<char>(c);
  if (++column_ == columns) new_line();
}

void ansi_page::run_sequence(char final_character) {
  const std::string_view parameter(parameter_.data(), parameter_length_);
  // The count, read as every number of the package is read (so "2;5" is
  // 2); an empty parameter counts 1 for the moves and 0 for the rest.
  int n;
  if (!parameter.empty())
    n = read_decimal_signed(parameter);
  else
    n = (final_character >= 'A' && final_character <= 'D') ? 1 : 0;

  switch (final_character) {
    case 'H':
    case 'f':
      // Positions count from 1: "12;40" gives row 11 and, from the text after the ';', column 39.
      // An empty parameter gives row -1, which clamp_cursor() turns into 0.
      row_ = n - 1;
      // The column follows a one- or two-digit row and its ';'.
      if (parameter.size() > 2 && parameter[1] == ';')
        column_ = read_decimal_signed(parameter.substr(2)) - 1;
      else if (parameter.size() > 3 && parameter[2] == ';')
        column_ = read_decimal_signed(parameter.substr(3)) - 1;
      else
        column_ = 0;
      break;
    case 'A': row_ -= n; break;
    case 'B': row_ += n; break;
    case 'C': column_ += n; break;
    case 'D': column_ -= n; break;
    case 's':
      saved_column_ = column_;
      saved_row_ = row_;
      break;
    case 'u':
      // Without an earlier 's' this is row 0, column 0, as reset() left it.
      column_ = saved_column_;
      row_ = saved_row_;
      break;
    case 'J':
      if (n == 2) {
        // Cleared row by row, so that the zero behind each row survives.
        for (int row = 0; row < rows; ++row)
          std::memset(&cell(row, 0), ' ', columns);
        row_ = column_ = 0;
      }
      break;
    case 'K':
      // The cursor has not moved in this call, so it is still inside the page and at least one
      // cell is cleared.
      std::memset(&cell(row_, column_), ' ', static_cast<std::size_t>(columns - column_));
      break;
    default:  // R, n, m, h, I, l, p, q: colours, modes and reports
      break;
  }
  clamp_cursor();
}

void ansi_page::clamp_cursor() {
  if (column_ < 0) column_ = 0;
  // Passing the right edge leads to the start of the next row, however far the move went. This can
  // push the row to 50, so the row is checked last: from row 49, column 78, five to the right ends
  // at row 49, column 0.
  if (column_ >= columns) {
    column_ = 0;
    ++row_;
  }
  if (row_ < 0) row_ = 0;
  if (row_ >= rows) row_ = rows - 1;
}

std::string_view ansi_page::row_text(int row) const {
  const char* text = page_.data() + static_cast<std::size_t>(row) * row_stride;
  std::size_t length = 0;
  while (length < written_columns && text[length] != '\0') ++length;
  // Column 0 stays, so a blank row is written as one space.
  while (length > 1 && text[length - 1] == ' ') --length;
  // The view points into the page and holds only until the page changes or goes away.
  return {text, length};
}

int ansi_page::last_row() const {
  for (int row = rows - 1; row >= 1; --row) {
    const char* text = page_.data() + static_cast<std::size_t>(row) * row_stride;
    // All 80 columns count here, though row_text() stops after column 76: a row with text only in
    // column 78 is still written, as one space.
    for (int column = 0; column < columns && text[column] != '\0'; ++column)
      if (!is_white(text[column])) return row;
  }
  return 0;
}

void ansi_page::append_text(std::string& out) const {
  write_lines([&](std::string_view line) {
    out.append(line);
    out.append("\r\n");
  });
}

bool play_file(ansi_page& page, std::FILE* in) {
  page.reset();
  std::array<std::uint8_t, 4096> buffer;
  for (;;) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
    if (n == 0) break;
    page.feed(std::span<const std::uint8_t>(buffer.data(), n));
    if (page.input_ended()) return true;
  }
  // fread() gives 0 both at the end and on an error; only ferror() tells them apart.
  return std::ferror(in) == 0;
}

std::string convert_ansi_text(std::string_view file_bytes) {
  ansi_page page;
  page.feed(file_bytes);
  std::string out;
  page.append_text(out);
  return out;
}

}  // namespace dov
