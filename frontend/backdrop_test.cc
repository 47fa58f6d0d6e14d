/*
 * Compares the backdrop with rows written out in full for seven screen heights, and checks the
 * grid size for each height from 25 to 66. A height maps to a string of labels and a label to the
 * text of a row, so a label string reads as the picture from top to bottom. The last test covers
 * the wrapping and scrolling of `stream_grid` that the pattern depends on.
 */
#include "frontend/backdrop.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dov::frontend {
namespace {

// The rows the backdrop shows, written out: A-D the upper block, E-H the
// mirrored lower block, c and d the closing rows.
const std::map<char, std::string> row_texts = {
    {'A', "/ __/ __/ __/ __/ __/ __/ __/ __/ __/ ____ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\"},
    {'B', "_/ __/ __/ __/ __/ __/ __/ __/ __/ __/ __ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\_"},
    {'C', "__/ __/ __/ __/ __/ __/ __/ __/ __/ __/  \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__"},
    {'D', " __/ __/ __/ __/ __/ __/ __/ __/ __/ __/\\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ "},
    {'E', "__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\/ __/ __/ __/ __/ __/ __/ __/ __/ __/ __"},
    {'F', "_ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__/ __/ __/ __/ __/ __/ __/ __/ __/ __/ _"},
    {'G', " \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\____/ __/ __/ __/ __/ __/ __/ __/ __/ __/ "},
    {'H', "\\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__ \\__  __/ __/ __/ __/ __/ __/ __/ __/ __/ __/"},
    {'c', "   \\   \\   \\   \\   \\   \\   \\   \\   \\   \\/   /   /   /   /   /   /   /   /   /"},
    {'d', "  \\   \\   \\   \\   \\   \\   \\   \\   \\   \\  /   /   /   /   /   /   /   /   /   /"},
};

// Screen height -> the backdrop's rows, top to bottom (rows 3 to rows-2).
const std::map<int, std::string> expected_rows = {
    {25, "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "c"},
    {26, "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "Ed"},
    {33, "ABCD" "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "EFGH" "c"},
    // Forty rows into thirty-nine: the first row has scrolled away.
    {43, "BCD" "ABCD" "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH"},
    {50, "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "Ed"},
    {57, "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "c"},
    {66, "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "ABCD" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "EFGH" "Ed"},
};

TEST(backdrop, pattern_cell_by_cell) {
  for (const auto& [rows, labels] : expected_rows) {
    SCOPED_TRACE("rows " + std::to_string(rows));
    const stream_grid grid = backdrop_grid(rows);
    ASSERT_EQ(grid.rows(), rows - 4);
    ASSERT_EQ(grid.columns(), 80);
    // Must hold before the loop below uses `r` as an index into `labels`.
    ASSERT_EQ(static_cast<int>(labels.size()), rows - 4) << "the expectation fills the backdrop";
    for (int r = 0; r < grid.rows(); ++r) {
      std::string want = row_texts.at(labels[static_cast<std::size_t>(r)]);
      // The closing rows c and d are 77 and 78 characters long; the cells after them are expected
      // to be blanks.
      want.resize(80, ' ');
      for (int c = 0; c < 80; ++c) {
        // ASSERT leaves the test at the first wrong cell, where EXPECT could report up to 80
        // failures a row.
        ASSERT_EQ(grid.at(r, c).ch, static_cast<std::uint8_t>(want[static_cast<std::size_t>(c)]))
            << "row " << r << " column " << c;
        ASSERT_EQ(grid.at(r, c).attr, 0x3B) << "row " << r << " column " << c;
      }
    }
  }
}

TEST(backdrop, every_height_fits_its_window) {
  for (int rows = 25; rows <= 66; ++rows) {
    const stream_grid grid = backdrop_grid(rows);
    EXPECT_EQ(grid.rows(), rows - 4);
    // Upper blocks alone stop below the middle of the screen.
    EXPECT_GT(backdrop_stream(rows).size(), 0u);
  }
}

TEST(stream_grid, a_row_ending_at_the_edge_does_not_scroll_until_more_text_comes) {
  stream_grid grid(2, 3, 0x07);
  // Six characters fill the two rows of three exactly, so 'f' sits in the last cell and nothing
  // has moved yet.
  grid.write("abcdef", 0x07);
  EXPECT_EQ(grid.at(0, 0).ch, 'a');
  EXPECT_EQ(grid.at(1, 2).ch, 'f');
  // The seventh character forces the scroll first: "def" moves up to row 0, and 'g' starts a blank
  // bottom row in its own attribute.
  grid.write("g", 0x1F);
  EXPECT_EQ(grid.at(0, 0).ch, 'd');
  EXPECT_EQ(grid.at(1, 0).ch, 'g');
  EXPECT_EQ(grid.at(1, 0).attr, 0x1F);
  EXPECT_EQ(grid.at(1, 1).ch, ' ');
  // The cursor is on the bottom row, so the newline scrolls again and the row with 'g' becomes row
  // 0.
  grid.write("\nh", 0x07);
  EXPECT_EQ(grid.at(0, 0).ch, 'g');
  EXPECT_EQ(grid.at(1, 0).ch, 'h');
}

}  // namespace
}  // namespace dov::frontend
