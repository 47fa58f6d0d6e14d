/*
 * Joins the seven picture rows into one 314-character stream and paints it through a stream_grid,
 * once for each entry of the colour table. Each painting starts from the grid the previous one
 * returned, and the result is copied into the window, which must be open by then. Strokes keep
 * logo_attr throughout; only the fillers change.
 */
#include "frontend/logo.h"

#include <array>
#include <string_view>

#include "common/window.h"

namespace dov::frontend {
namespace {

// '#' marks a filler cell; the rest are strokes and blanks.
constexpr std::array<std::string_view, logo_rows> picture = {
    "        _______        ______    ___     ___ ",
    "       /#######\\      /######\\   \\##\\   /##/ ",
    "      /##/   \\##\\    /##/  \\##\\   \\##\\ /##/  ",
    "     /##/    /##/   /##/   /##/    \\#####/   ",
    "    /##/____/##/    \\##\\__/##/      \\###/    ",
    "   /_________/       \\______/        \\_/     ",
    "_____________________________________________",
};

constexpr char filler_mark = '#';
constexpr std::array<int, 17> colours = {7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 1};

}  // namespace

int logo_top(int rows) { return rows / 3 - 3; }

const std::string& logo_stream() {
  static const std::string stream = [] {
    std::string s;
    for (std::string_view row : picture) s += row;
    s.pop_back();  // the last cell is written apart, so the window does not scroll
    return s;
  }();
  return stream;
}

stream_grid paint_logo_once(const stream_grid& before, int colour) {
  stream_grid grid = before;
  // Just the low three bits change: 0x3B & ~0x07 is 0x38, and colour 5 gives 0x3D.
  const auto filler_attr = static_cast<std::uint8_t>((logo_attr & ~0x07) | (colour & 0x07));
  grid.set_cursor(logo_rows - 1, logo_columns - 1);
  // Puts the cursor below the last row, so each of the seven picture rows scrolls the grid once
  // and nothing of `before` is left at the end.
  grid.write_char('\n', logo_attr);
  for (char c : logo_stream()) {
    if (c == filler_mark)
      grid.write_char(logo_filler, filler_attr);
    else
      grid.write_char(static_cast<std::uint8_t>(c), logo_attr);
  }
  grid.put(logo_rows - 1, logo_columns - 1, '_', logo_attr);
  return grid;
}

bool open_logo(int rows) {
  const int top = logo_top(rows);
  if (!win::open(top, logo_left, top + logo_rows - 1, logo_left + logo_columns - 1, win::border_style::none,
                 logo_attr, logo_attr))
    return false;
  stream_grid grid(logo_rows, logo_columns, logo_attr);
  for (int colour : colours) {
    grid = paint_logo_once(grid, colour);
    show_in_window(grid);
  }
  return true;
}

}  // namespace dov::frontend
