/*
 * Checks the logo's stream length, one painting cell by cell, and the window's top row. The
 * painting is compared with the stream position by position, so the picture itself is not repeated
 * here.
 */
#include "frontend/logo.h"

#include <gtest/gtest.h>

namespace dov::frontend {
namespace {

TEST(logo, stream_fills_the_window_but_its_last_cell) {
  EXPECT_EQ(logo_stream().size(), logo_stream_length);
  EXPECT_EQ(logo_stream().size(), static_cast<std::size_t>(logo_rows * logo_columns - 1));
}

TEST(logo, painting_rises_from_the_bottom_and_leaves_colour_in_the_fillers) {
  stream_grid blank(logo_rows, logo_columns, logo_attr);
  // A stray cell that must be scrolled out: the picture has a blank in logo_attr at this place.
  blank.put(0, 0, 'x', 0x07);
  const stream_grid painted = paint_logo_once(blank, 5);
  const std::string& stream = logo_stream();
  int fillers = 0;
  for (int r = 0; r < logo_rows; ++r)
    for (int c = 0; c < logo_columns; ++c) {
      const screen::cell& cell = painted.at(r, c);
      if (r == logo_rows - 1 && c == logo_columns - 1) {
        EXPECT_EQ(cell.ch, '_');
        EXPECT_EQ(cell.attr, 0x3B);
        // The stream ends one cell short, so the corner has no source character to compare.
        continue;
      }
      const char source = stream[static_cast<std::size_t>(r * logo_columns + c)];
      if (source == '#') {
        ++fillers;
        EXPECT_EQ(cell.ch, logo_filler);
        EXPECT_EQ(cell.attr, 0x38 + 5);
      } else {
        EXPECT_EQ(cell.ch, static_cast<std::uint8_t>(source));
        EXPECT_EQ(cell.attr, 0x3B);
        EXPECT_NE(std::string_view("/\\_ ").find(source), std::string_view::npos) << "strokes only";
      }
    }
  EXPECT_GT(fillers, 20);
  // Painting again in another colour changes the fillers only.
  const stream_grid again = paint_logo_once(painted, 1);
  // Row 1, column 8 is the picture's first filler; colour 1 gives 0x38 + 1.
  EXPECT_EQ(again.at(1, 8).attr, 0x39);
}

TEST(logo, window_place) {
  EXPECT_EQ(logo_top(25), 5);
  EXPECT_EQ(logo_top(50), 13);
}

}  // namespace
}  // namespace dov::frontend
