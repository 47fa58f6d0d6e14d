/*
 * Builds the pattern as one long text without line breaks and writes it into an 80-column grid,
 * whose wrapping turns each 80 characters into a row. The screen height decides the number of
 * blocks, and the grid scrolls when the text has more rows than it. The finished grid is shown in
 * a window of the same size.
 */
#include "frontend/backdrop.h"

#include <array>
#include <string_view>

#include "common/window.h"
#include "platform/screen.h"

namespace dov::frontend {
namespace {

constexpr std::array<std::string_view, 8> pieces = {"/ __", "__ \\", "_/ _", "_ \\_",
                                                    "__/ ", " \\__", " __/", "\\__ "};
constexpr int piece_repeat = 10;

void repeat(std::string& out, std::string_view piece, int times) {
  for (int i = 0; i < times; ++i) out += piece;
}

// One 80-character row: the first piece ten times, then the second.
void pattern_row(std::string& out, int first, int second) {
  repeat(out, pieces[static_cast<std::size_t>(first)], piece_repeat);
  repeat(out, pieces[static_cast<std::size_t>(second)], piece_repeat);
}

}  // namespace

std::string backdrop_stream(int rows) {
  std::string out;
  // `k` is the screen row a block of four starts on, and it runs on from the first loop into the
  // second. For 25 rows, 3, 7 and 11 give upper blocks, 15 and 19 mirrored ones, and one closing
  // row makes 21 in all.
  int k = 3;
  for (; k < (rows + 1) / 2; k += 4)
    for (int p = 0; p < 8; p += 2) pattern_row(out, p, p + 1);
  for (; k < rows - 3; k += 4)
    for (int p = 0; p < 8; p += 2) pattern_row(out, p + 1, p);
  switch (rows) {
    case 25: case 33: case 57:
      // 40 + 36 + 1 = 77 characters, so this row stops three short of the edge.
      repeat(out, "   \\", 10);
      repeat(out, "/   ", 9);
      out += "/";
      break;
    case 26: case 30: case 50: case 66:
      pattern_row(out, 1, 0);
      repeat(out, "  \\ ", 10);
      repeat(out, " /  ", 9);
      out += " /";
      break;
    default:
      break;
  }
  return out;
}

stream_grid backdrop_grid(int rows) {
  stream_grid grid(rows - 1 - backdrop_top, screen::columns, backdrop_attr);
  grid.write(backdrop_stream(rows), backdrop_attr);
  return grid;
}

bool paint_backdrop(int rows) {
  if (!win::open(backdrop_top, 0, rows - 2, screen::columns - 1, win::border_style::none, backdrop_attr,
                 backdrop_attr))
    return false;
  show_in_window(backdrop_grid(rows));
  win::release();
  return true;
}

}  // namespace dov::frontend
