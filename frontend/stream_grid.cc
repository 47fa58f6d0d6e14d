/*
 * Keeps a window's interior in memory, row after row, so a whole painting can be worked out before
 * show_in_window copies it out. Wrapping and scrolling are put off until a further character needs
 * the room.
 */
#include "frontend/stream_grid.h"

#include <algorithm>

#include "common/window.h"

namespace dov::frontend {

// Sizes below 1 become 1, so the clamps in set_cursor have a valid range.
stream_grid::stream_grid(int rows, int columns, std::uint8_t attr)
    : rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      attr_(attr),
      cells_(static_cast<std::size_t>(rows_ * columns_), screen::cell{' ', attr}) {}

void stream_grid::set_cursor(int row, int col) {
  row_ = std::clamp(row, 0, rows_ - 1);
  col_ = std::clamp(col, 0, columns_ - 1);
}

void stream_grid::write(std::string_view text, std::uint8_t attr) {
  for (char c : text) write_char(static_cast<std::uint8_t>(c), attr);
}

void stream_grid::write_char(std::uint8_t ch, std::uint8_t attr) {
  if (ch == '\n') {
    col_ = 0;
    ++row_;
    return;
  }
  if (col_ >= columns_) {
    col_ = 0;
    ++row_;
  }
  // After a newline from the last of 7 rows, row_ is 7; one scroll brings it back to 6.
  while (row_ >= rows_) {
    scroll_up();
    --row_;
  }
  cells_[static_cast<std::size_t>(row_ * columns_ + col_)] = {ch, attr};
  ++col_;
}

void stream_grid::put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return;
  cells_[static_cast<std::size_t>(row * columns_ + col)] = {ch, attr};
}

void stream_grid::scroll_up() {
  std::move(cells_.begin() + columns_, cells_.end(), cells_.begin());
  // The new row takes the grid's own attribute, not the writer's.
  std::fill(cells_.end() - columns_, cells_.end(), screen::cell{' ', attr_});
}

void show_in_window(const stream_grid& grid) {
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.columns(); ++c) win::put_char(r, c, grid.at(r, c).ch, grid.at(r, c).attr);
}

}  // namespace dov::frontend
