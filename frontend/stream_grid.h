// A window's interior as a grid of cells written as one stream of text,
// the way the window facility writes at a window's cursor: text wraps at
// the right edge, and the interior scrolls up by one row when a character
// is written below its last row (not before: a row that ends exactly at
// the edge does not scroll the window by itself).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace dov::frontend {

class stream_grid {
 public:
  stream_grid(int rows, int columns, std::uint8_t attr);

  void set_cursor(int row, int col);
  // '\n' moves to column 0 of the next row; every other byte is a cell.
  void write(std::string_view text, std::uint8_t attr);
  void write_char(std::uint8_t ch, std::uint8_t attr);
  // A cell written in place; the cursor does not move.
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const screen::cell& at(int row, int col) const {
    return cells_[static_cast<std::size_t>(row * columns_ + col)];
  }

 private:
  void scroll_up();

  int rows_, columns_;
  std::uint8_t attr_;
  int row_ = 0, col_ = 0;
  std::vector<screen::cell> cells_;
};

// Copies the grid into the active window's interior, from its top-left cell.
void show_in_window(const stream_grid& grid);

}  // namespace dov::frontend
