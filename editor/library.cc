/*
 * Builds area copies, text, clearing and scrolling from single-cell reads and writes. Window calls
 * look up the interior with window_at, turn its positions into screen cells and pass them to the
 * same routines. place_window touches no screen: it works out an interior place from the requested
 * frame corner by arithmetic alone.
 */
#include "editor/library.h"

#include <algorithm>
#include <new>

namespace dov::kwil {

block library::allocate(std::size_t n) {
  return block(new (std::nothrow) std::uint8_t[n]());
}

screen_area library::save_area(int top, int left, int bottom, int right) {
  screen_area a;
  // Clipped before the corners are stored, so the rectangle always matches its cells; one wholly
  // off the screen keeps the default bottom of -1, which restore_area loops over zero times.
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, screen_rows() - 1);
  right = std::min(right, screen_columns() - 1);
  if (top > bottom || left > right) return a;
  a.top = top;
  a.left = left;
  a.bottom = bottom;
  a.right = right;
  a.cells.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1)));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) a.cells.push_back(cell(r, c));
  return a;
}

void library::restore_area(const screen_area& area) {
  std::size_t i = 0;
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right && i < area.cells.size(); ++c, ++i) put_cell(r, c, area.cells[i]);
}

void library::write_text(int row, int column, std::string_view text, std::uint8_t attr, int length) {
  const int columns = screen_columns();
  const int n = length < 0 ? static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(columns)))
                           : std::min(length, columns);
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    put_cell(row, column + i, {at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '}, attr});
  }
}

void library::clear_area(int top, int left, int bottom, int right, std::uint8_t attr) {
  for (int r = std::max(top, 0); r <= std::min(bottom, screen_rows() - 1); ++r)
    for (int c = std::max(left, 0); c <= std::min(right, screen_columns() - 1); ++c) put_cell(r, c, {' ', attr});
}

void library::scroll_up(std::uint8_t attr) {
  const int rows = screen_rows(), columns = screen_columns();
  // Top to bottom, so each row is read before the next pass overwrites it.
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c < columns; ++c) put_cell(r, c, cell(r + 1, c));
  clear_area(rows - 1, 0, rows - 1, columns - 1, attr);
}

void library::clear_window(int handle) {
  const window_place p = window_at(handle);
  if (p.height > 0) clear_area(p.top, p.left, p.top + p.height - 1, p.left + p.width - 1, colour(colour_slot::normal));
}

void library::window_text(int handle, int row, int column, std::string_view text, std::uint8_t attr) {
  const window_place p = window_at(handle);
  if (row < 0 || row >= p.height || column < 0 || column >= p.width) return;
  write_text(p.top + row, p.left + column, text.substr(0, static_cast<std::size_t>(p.width - column)), attr);
}

window_place place_window(int rows, int reserved, int top, int left, int height, int width,
                          std::string_view title) {
  constexpr int screen_columns = 80;
  const bool titled = !title.empty();
  // The title counts for at most 200 characters and needs two cells more: "Longer title" (12)
  // widens a 4-cell window to 14.
  if (titled) width = std::max(width, static_cast<int>(std::min<std::size_t>(title.size(), 200)) + 2);
  const int frame_height = height + 2 + (titled ? 2 : 0);
  const int frame_width = width + 2;
  if (height <= 0 || width <= 0 || frame_height > rows || frame_width > screen_columns) return {};
  // Between the title box and the help line when it fits there.
  int highest = std::min(reserved, rows - frame_height);
  int lowest = rows - 1 - frame_height;
  // Reached when the frame cannot fit between the reserved rows and the bottom row. With 25 rows,
  // 3 reserved and an untitled height of 22, the frame takes 24 rows: highest is 1, lowest goes
  // from 0 to 1, and the interior starts at row 2.
  if (lowest < highest) lowest = rows - frame_height;
  if (top < 0) top = highest + (lowest - highest) / 2;
  top = std::clamp(top, highest, std::max(highest, lowest));
  if (left < 0) left = (screen_columns - frame_width) / 2;
  left = std::clamp(left, 0, screen_columns - frame_width);
  return window_place{top + 1 + (titled ? 2 : 0), left + 1, height, width};
}

}  // namespace dov::kwil
