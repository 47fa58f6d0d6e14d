/*
 * Checks the window layer against the cells and cursor that the platform screen reports. The
 * fixture paints a position-dependent pattern and drops leftover windows before a test, so a cell
 * changed outside a window, or not put back by close, differs from the pattern. Tests open windows
 * with inclusive screen corners, draw in interior coordinates, and read back in screen
 * coordinates, which for a bordered window are one row and one column further in than its corner.
 * Open windows form a stack shared by the whole process, so the drawing calls act on the window
 * opened last.
 */
#include "common/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/screen.h"

namespace dov::win {
namespace {

// Letter and colour both depend on the position, so a cell put back one row or column off is
// noticed: pattern(0, 0) is 'a' with 0x10, pattern(1, 0) is 'c' (80 % 26 = 2) with 0x11.
screen::cell pattern(int row, int col) {
  return {static_cast<std::uint8_t>('a' + (row * 80 + col) % 26), static_cast<std::uint8_t>(0x10 + (row + col) % 7)};
}

// Takes screen coordinates, not interior ones, and reads characters without their attributes, so
// colours need checks of their own.
std::string screen_text(int row, int col, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(screen::get(row, col + i).ch);
  return s;
}

// Every test starts on a patterned screen with no window open.
class Window : public ::testing::Test {
 protected:
  // The environment is set before screen::init. The tests count on 25 rows: row 24 must be usable
  // and row 25 refused.
  static void SetUpTestSuite() {
    unsetenv("DOV_VIDEO");
    setenv("DOV_ROWS", "25", 1);
    screen::init();
  }
  void SetUp() override {
    while (depth() > 0) release();
    // Painting comes after the releases, which leave old window drawings on the screen.
    for (int r = 0; r < screen::rows(); ++r)
      for (int c = 0; c < screen::columns; ++c) screen::put(r, c, pattern(r, c).ch, pattern(r, c).attr);
    screen::set_cursor(0, 0);
  }
  // The rectangle is inclusive. Passing -1 four times excludes no cell, so the whole screen is
  // compared. A failed ASSERT here leaves this helper at the first wrong cell, but the calling
  // test goes on.
  static void expect_pattern_outside(int top, int left, int bottom, int right) {
    for (int r = 0; r < screen::rows(); ++r)
      for (int c = 0; c < screen::columns; ++c) {
        if (r >= top && r <= bottom && c >= left && c <= right) continue;
        const screen::cell g = screen::get(r, c);
        ASSERT_TRUE(g.ch == pattern(r, c).ch && g.attr == pattern(r, c).attr) << "cell " << r << "," << c;
      }
  }
};

TEST_F(Window, BordersAndInterior) {
  struct {
    border_style style;
    std::uint8_t tl, h, tr, v, bl, br;
  } cases[] = {
      {border_style::double_top, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
      {border_style::single, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
  };
  for (const auto& c : cases) {
    // Called by hand so that the second style also starts from a fresh pattern with no window
    // open.
    SetUp();
    // Rows 2 to 6 and columns 3 to 12 are 5 x 10 cells; the border takes one on each side, leaving
    // a 3 x 8 interior.
    ASSERT_TRUE(open(2, 3, 6, 12, c.style, 0x1F, 0x2E));
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(columns(), 8);
    EXPECT_EQ(screen::get(2, 3).ch, c.tl);
    EXPECT_EQ(screen::get(2, 7).ch, c.h);
    EXPECT_EQ(screen::get(2, 12).ch, c.tr);
    EXPECT_EQ(screen::get(4, 3).ch, c.v);
    EXPECT_EQ(screen::get(4, 12).ch, c.v);
    EXPECT_EQ(screen::get(6, 3).ch, c.bl);
    // The bottom edge shares the horizontal character of the top, for double_top as well.
    EXPECT_EQ(screen::get(6, 8).ch, c.h);
    EXPECT_EQ(screen::get(6, 12).ch, c.br);
    for (int r = 2; r <= 6; ++r)
      for (int col = 3; col <= 12; ++col) {
        const bool border = r == 2 || r == 6 || col == 3 || col == 12;
        EXPECT_EQ(screen::get(r, col).attr, border ? 0x1F : 0x2E) << r << "," << col;
        if (!border) {
          EXPECT_EQ(screen::get(r, col).ch, ' ');
        }
      }
    expect_pattern_outside(2, 3, 6, 12);
    close();
    expect_pattern_outside(-1, -1, -1, -1);
  }

  // Without a border the interior is the full rectangle, so a single row is enough. The window
  // stays open here, and the next SetUp releases it.
  ASSERT_TRUE(open(0, 0, 0, 79, border_style::none, 0x00, 0x31));
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(columns(), 80);
  EXPECT_EQ(screen::get(0, 0).ch, ' ');
  EXPECT_EQ(screen::get(0, 79).attr, 0x31);
  expect_pattern_outside(0, 0, 0, 79);
}

TEST_F(Window, ImpossibleGeometryIsRefused) {
  // The first four cases leave the screen on one side each, the next two have bottom above top or
  // right before left. The last two are ordered and on the screen, but two rows or two columns are
  // used up by the border and leave no interior.
  struct {
    int top, left, bottom, right;
    border_style style;
  } cases[] = {
      {-1, 0, 5, 10, border_style::single},  {0, -1, 5, 10, border_style::single},
      {0, 0, 25, 10, border_style::single},  {0, 0, 5, 80, border_style::single},
      {5, 0, 4, 10, border_style::none},     {0, 10, 5, 9, border_style::none},
      {0, 0, 1, 10, border_style::single},   {0, 0, 5, 1, border_style::double_top},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(open(c.top, c.left, c.bottom, c.right, c.style, 0x07, 0x07))
        << c.top << "," << c.left << " " << c.bottom << "," << c.right;
    EXPECT_EQ(depth(), 0);
  }
  // A refused open must neither add a window nor draw part of one.
  expect_pattern_outside(-1, -1, -1, -1);
  EXPECT_TRUE(open(0, 0, 2, 2, border_style::single, 0x07, 0x07));  // one interior cell
  EXPECT_TRUE(open(24, 79, 24, 79, border_style::none, 0x07, 0x07));
  EXPECT_EQ(depth(), 2);
}

TEST_F(Window, NestedWindowsRestoreInOrderAndReleaseKeepsTheDrawing) {
  // Cell (9, 31) lies in all three windows and cell (12, 50) in the inner two, so together they
  // tell which layer a close brings back.
  ASSERT_TRUE(open(1, 1, 10, 40, border_style::double_top, 0x0F, 0x0A));
  put_text(0, 0, "outer", 0x0A);
  ASSERT_TRUE(open(5, 20, 15, 60, border_style::single, 0x0B, 0x0F));
  ASSERT_TRUE(open(8, 30, 12, 50, border_style::none, 0x07, 0x40));
  EXPECT_EQ(depth(), 3);
  release();  // stays on the screen, no longer a window
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(screen::get(9, 31).attr, 0x40);
  close();  // restores what lay under the single window, released one included
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(screen_text(2, 2, 5), "outer");
  EXPECT_EQ(screen::get(9, 31).ch, ' ');
  EXPECT_EQ(screen::get(9, 31).attr, 0x0A);
  EXPECT_EQ(screen::get(12, 50).ch, pattern(12, 50).ch);
  // The outer window saved the pattern when it opened, so closing it must bring the whole screen
  // back, although a released window was drawn in between.
  close();
  expect_pattern_outside(-1, -1, -1, -1);
  close();  // nothing open: nothing happens
  EXPECT_EQ(depth(), 0);
}

TEST_F(Window, TextIsCutAtTheBorder) {
  ASSERT_TRUE(open(3, 10, 7, 20, border_style::single, 0x0B, 0x0F));  // 3 x 9 interior
  // Interior column 5 is screen column 10 + 1 + 5 = 16. Columns 16 to 19 remain before the border,
  // so four of the eight characters fit.
  put_text(0, 5, "abcdefgh", 0x0E);
  EXPECT_EQ(screen_text(4, 16, 4), "abcd");
  EXPECT_EQ(screen::get(4, 20).ch, 0xB3);
  EXPECT_EQ(screen::get(4, 16).attr, 0x0E);
  // Text starting left of the interior loses its head rather than being shifted: 'x' and 'y' fall
  // on columns -2 and -1, and 'z' lands on column 0.
  put_text(1, -2, "xyz", 0x0E);
  EXPECT_EQ(screen_text(5, 10, 3), "\xB3z ");
  put_text(3, 0, "under", 0x0E);  // below the interior
  put_text(-1, 0, "over", 0x0E);
  EXPECT_EQ(screen::get(7, 11).ch, 0xC4);
  EXPECT_EQ(screen::get(3, 11).ch, 0xC4);
  // Column 8 is the last of nine, screen column 19; column 9 would be the border and must be
  // ignored.
  put_char(2, 8, '!', 0x0C);
  put_char(2, 9, '?', 0x0C);
  EXPECT_EQ(screen::get(6, 19).ch, '!');
  EXPECT_EQ(screen::get(6, 20).ch, 0xB3);

  // put_text_at takes screen coordinates and is cut at the screen edge: columns 77 to 79 take
  // three characters, and the rest does not run on into row 1.
  put_text_at(0, 77, "12345", 0x31);
  EXPECT_EQ(screen_text(0, 77, 3), "123");
  EXPECT_EQ(screen::get(1, 0).ch, pattern(1, 0).ch);
}

TEST_F(Window, CentredText) {
  ASSERT_TRUE(open(15, 14, 21, 64, border_style::double_top, 0x0B, 0x0F));  // 49 columns
  // The start is (49 - length) / 2 rounded down: 10 characters give 39 / 2 = 19, and 48 give 0. At
  // 50 the text no longer fits and is left out entirely, not cut.
  struct {
    std::string text;
    int start;  // interior column, -1 for not shown
  } cases[] = {
      {"abcdefghij", 19}, {"x", 24}, {std::string(48, 'e'), 0}, {std::string(49, 'f'), 0}, {std::string(50, 'g'), -1},
  };
  for (const auto& c : cases) {
    clear();
    centre(2, c.text, 0x0E);
    if (c.start < 0) {
      EXPECT_EQ(screen_text(18, 15, 49), std::string(49, ' ')) << c.text.size();
    } else {
      EXPECT_EQ(screen_text(18, 15 + c.start, static_cast<int>(c.text.size())), c.text) << c.text.size();
      // The cell before the text shows that it does not begin earlier: a blank inside the window,
      // or the border when the text starts in column 0.
      EXPECT_EQ(screen::get(18, 15 + c.start - 1).ch, c.start == 0 ? 0xB3 : ' ') << c.text.size();
    }
  }
}

TEST_F(Window, TitleRecolourAndClear) {
  ASSERT_TRUE(open(3, 0, 9, 11, border_style::double_top, 0x0F, 0x0A));  // 10 columns
  title("AB");
  // The literals are split because a hex escape takes in every hex digit that follows, so "\xCDAB"
  // would not be 0xCD followed by AB. The title starts at interior column (10 - 2) / 2 = 4.
  EXPECT_EQ(screen_text(3, 0, 12), "\xD5\xCD\xCD\xCD\xCD" "AB" "\xCD\xCD\xCD\xCD\xB8");
  EXPECT_EQ(screen::get(3, 5).attr, 0x0F);
  // Unlike centre, title cuts a text that is too long, here to the ten interior columns, and keeps
  // both corners.
  title("C:/SOME/LONG/DIR/*.*");
  EXPECT_EQ(screen_text(3, 0, 12), "\xD5" "C:/SOME/LO" "\xB8");
  // The shorter title must leave nothing of the long one, so the edge is redrawn around it.
  title("XYZ");
  EXPECT_EQ(screen_text(3, 0, 12), "\xD5\xCD\xCD\xCD" "XYZ" "\xCD\xCD\xCD\xCD\xB8");

  put_text(0, 0, "kept", 0x0A);
  // Border attribute first, interior attribute second; the characters stay.
  recolour(0x0C, 0x0F);
  EXPECT_EQ(screen_text(4, 1, 4), "kept");
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(screen::get(4, c).attr, 0x0F);
  EXPECT_EQ(screen::get(8, 10).attr, 0x0F);
  EXPECT_EQ(screen::get(3, 0).attr, 0x0C);
  EXPECT_EQ(screen::get(9, 11).attr, 0x0C);
  EXPECT_EQ(screen::get(6, 0).attr, 0x0C);
  EXPECT_EQ(screen_text(3, 4, 3), "XYZ");
  EXPECT_EQ(screen::get(3, 4).attr, 0x0C);
  expect_pattern_outside(3, 0, 9, 11);

  // The cursor is moved away first so that clear's return to (0, 0) can be seen. The blanks take
  // the colour from recolour, 0x0F, not the 0x0A given to open.
  set_cursor(2, 3);
  clear();
  EXPECT_EQ(screen_text(4, 1, 4), "    ");
  EXPECT_EQ(screen::get(4, 1).attr, 0x0F);
  EXPECT_EQ(cursor_row(), 0);
  EXPECT_EQ(cursor_col(), 0);
}

TEST_F(Window, WriteWrapsAndScrollsOnlyWhenWritingBelowTheLastRow) {
  // The cursor can rest on row 3, one below the last interior row; the scroll is put off until
  // something is written there.
  ASSERT_TRUE(open(0, 0, 4, 11, border_style::single, 0x07, 0x1F));  // 3 x 10
  write("0123456789", 0x1F);  // fills row 0 exactly
  EXPECT_EQ(cursor_row(), 1);
  EXPECT_EQ(cursor_col(), 0);
  write("ab\ncd", 0x1E);
  EXPECT_EQ(screen_text(2, 1, 10), "ab        ");
  EXPECT_EQ(screen_text(3, 1, 10), "cd        ");
  EXPECT_EQ(screen::get(3, 1).attr, 0x1E);
  write("\n", 0x1F);  // below the last row: nothing moves yet
  EXPECT_EQ(cursor_row(), 3);
  EXPECT_EQ(screen_text(1, 1, 10), "0123456789");
  write("e", 0x1F);  // writing there scrolls once
  EXPECT_EQ(screen_text(1, 1, 10), "ab        ");
  EXPECT_EQ(screen_text(2, 1, 10), "cd        ");
  EXPECT_EQ(screen_text(3, 1, 10), "e         ");
  EXPECT_EQ(screen::get(3, 5).attr, 0x1F);  // the new row in the window's colour
  EXPECT_EQ(cursor_row(), 2);
  EXPECT_EQ(cursor_col(), 1);
  // The screen cursor follows the window cursor, offset by the border: (2, 1) becomes (3, 2).
  EXPECT_EQ(screen::cursor_row(), 3);
  EXPECT_EQ(screen::cursor_col(), 2);
  // From row 2 the first line end just moves to row 3. Two scrolls then turn the rows ab, cd, e
  // into e and two empty rows.
  write("\n\n\n", 0x1F);  // the second and third line ends scroll empty rows in
  EXPECT_EQ(screen_text(1, 1, 10), "e         ");
  EXPECT_EQ(screen_text(2, 1, 10), "          ");
  EXPECT_EQ(screen_text(4, 0, 12), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  scroll_up();
  EXPECT_EQ(screen_text(1, 1, 10), "          ");
  write_char('z', 0x1F);
  EXPECT_EQ(screen_text(3, 1, 1), "z");
}

// The front end's backdrop: a stream that ends exactly at the last row
// leaves the window unscrolled; one full row more scrolls it by one.
TEST_F(Window, StreamFillingTheWindowDoesNotScroll) {
  ASSERT_TRUE(open(3, 0, 23, 79, border_style::none, 0x3B, 0x3B));  // 21 rows
  std::string text;
  for (int r = 0; r < 20; ++r) text += std::string(80, static_cast<char>('A' + r));
  // 20 full rows and 77 characters leave three cells of the 21st row blank, so the end of the
  // window is not reached.
  text += std::string(77, 'z');
  write(text, 0x3B);
  EXPECT_EQ(screen_text(3, 0, 80), std::string(80, 'A'));
  EXPECT_EQ(screen_text(23, 0, 80), std::string(77, 'z') + "   ");

  close();
  // Row 'e' fills the window and the cursor waits below it. The first 'f' scrolls 'a' away, and
  // the end of that row leaves the cursor waiting again, with no second scroll.
  ASSERT_TRUE(open(3, 0, 7, 79, border_style::none, 0x3B, 0x3B));  // 5 rows, 6 rows written
  text.clear();
  for (int r = 0; r < 6; ++r) text += std::string(80, static_cast<char>('a' + r));
  write(text, 0x3B);
  EXPECT_EQ(screen_text(3, 0, 80), std::string(80, 'b'));
  EXPECT_EQ(screen_text(7, 0, 80), std::string(80, 'f'));
  EXPECT_EQ(cursor_row(), 5);  // waiting below the last row
}

// The front end's logo: from the last cell, a line feed and a stream one
// cell short of the window rise from the bottom row; the last cell is then
// written without scrolling.
TEST_F(Window, LogoRisesFromTheBottomRow) {
  ASSERT_TRUE(open(5, 17, 11, 61, border_style::none, 0x3B, 0x3B));  // 7 x 45
  ASSERT_EQ(rows(), 7);
  ASSERT_EQ(columns(), 45);
  put_text(0, 0, "old", 0x3B);
  set_cursor(6, 44);
  std::string stream;
  // The 90 characters hold no line feed, which would break the rows, and span two rows of 45, so a
  // text shifted by one row is noticed.
  for (int i = 0; i < 314; ++i) stream += static_cast<char>('!' + i % 90);
  write("\n", 0x3B);
  // 314 is 6 * 45 + 44. The first character of each of the seven rows scrolls once, so "old" is
  // pushed out, the stream begins in row 0, and the cursor stops at column 44.
  write(stream, 0x39);
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_col(), 44);
  // put_char leaves the cursor alone, so filling the last cell neither wraps nor scrolls.
  put_char(6, 44, '_', 0x3B);
  for (int i = 0; i < 314; ++i) {
    const screen::cell c = screen::get(5 + i / 45, 17 + i % 45);
    ASSERT_EQ(c.ch, static_cast<std::uint8_t>(stream[static_cast<std::size_t>(i)])) << i;
    ASSERT_EQ(c.attr, 0x39) << i;
  }
  EXPECT_EQ(screen::get(11, 61).ch, '_');
  EXPECT_EQ(screen::get(11, 61).attr, 0x3B);
  EXPECT_EQ(cursor_row(), 6);
  EXPECT_EQ(cursor_col(), 44);
  expect_pattern_outside(5, 17, 11, 61);
}

TEST_F(Window, WholeScreenHelpers) {
  ASSERT_TRUE(open(2, 2, 5, 5, border_style::single, 0x07, 0x07));
  // Moved away from the origin so that blank_screen's return to (0, 0) can be seen.
  screen::set_cursor(7, 7);
  blank_screen(0x1E);
  for (int r = 0; r < screen::rows(); ++r)
    for (int c = 0; c < screen::columns; ++c) {
      ASSERT_EQ(screen::get(r, c).ch, ' ');
      ASSERT_EQ(screen::get(r, c).attr, 0x1E);
    }
  EXPECT_EQ(screen::cursor_row(), 0);
  EXPECT_EQ(screen::cursor_col(), 0);
  EXPECT_EQ(depth(), 1);  // windows are not forgotten
  hide_cursor();
  EXPECT_FALSE(screen::cursor_visible());
  show_cursor();
  EXPECT_TRUE(screen::cursor_visible());
}

TEST_F(Window, CloseGivesBackTheCursor) {
  // Open must remember this position, since close is expected to return to it after the window has
  // moved the cursor.
  screen::set_cursor(20, 70);
  ASSERT_TRUE(open(2, 2, 8, 30, border_style::double_top, 0x07, 0x07));
  set_cursor(3, 4);
  EXPECT_EQ(screen::cursor_row(), 6);
  EXPECT_EQ(screen::cursor_col(), 7);
  // The interior is 5 x 27, so (99, 99) becomes (4, 26). Unlike write, set_cursor does not go to
  // the row below the last.
  set_cursor(99, 99);  // kept inside the interior
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_col(), 26);
  close();
  EXPECT_EQ(screen::cursor_row(), 20);
  EXPECT_EQ(screen::cursor_col(), 70);
}

}  // namespace
}  // namespace dov::win
