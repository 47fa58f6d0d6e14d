// The text-window layer the converters and the front end draw with.
//
// Windows are opened and closed in nested order; the last one opened is
// the active one. Positions inside a window are interior positions (row 0,
// column 0 is the first cell inside the border). With no window open the
// window calls do nothing (sizes and cursor read 0).
#pragma once

#include <cstdint>
#include <string_view>

namespace dov::win {

enum class border_style {
  none,
  double_top,   // double horizontal, single vertical: D5 CD B8 B3 D4 BE
  single        // single lines: DA C4 BF B3 C0 D9
};

// Opens a window over rows top..bottom, columns left..right (the border
// included), saving what lies under it and the screen cursor, and clears
// the interior to `attr`; its cursor starts at 0,0. Returns false when it
// cannot: a corner off the screen, top below bottom, left right of right,
// or no interior cell.
bool open(int top, int left, int bottom, int right, border_style style, std::uint8_t border_attr,
          std::uint8_t attr);
// Closes the active window, restoring the screen under it and the screen
// cursor as it was when the window opened.
void close();
// Forgets the active window without restoring: what it shows stays.
void release();
// Number of open windows.
int depth();

// Interior size of the active window.
int rows();
int columns();
// Screen row and column of the active window's interior cell 0,0.
int first_screen_row();
int first_screen_col();

void clear();  // interior to its attribute, cursor to 0,0
void recolour(std::uint8_t border_attr, std::uint8_t attr);     // characters kept, border redrawn
// Centred in the top border ((columns - length) / 2 from the first cell
// after the corner), cut to the interior width, in the border attribute;
// kept when the window is recoloured. Nothing for a window without border.
void title(std::string_view text);
// Text at an interior position, cut at the border.
void put_text(int row, int col, std::string_view text, std::uint8_t attr);
void put_char(int row, int col, std::uint8_t ch, std::uint8_t attr);
// Centred on an interior row: starts at column columns/2 - length/2
// (integer division); not shown at all when longer than the interior.
void centre(int row, std::string_view text, std::uint8_t attr);
// The window's cursor; text written there wraps at the right edge and
// scrolls the interior up below the last row. '\n' moves to column 0 of
// the next row. After the last row is filled (or a '\n' on it) the cursor
// waits below it (cursor_row() == rows()): the interior scrolls only when
// the next character is written, and a further '\n' scrolls in an empty
// row. Every other byte is written as its glyph. The screen cursor
// follows the window's cursor (on the last row while it waits below).
// set_cursor keeps the position inside the interior.
void set_cursor(int row, int col);
int cursor_row();
int cursor_col();
void write(std::string_view text, std::uint8_t attr);
void write_char(std::uint8_t ch, std::uint8_t attr);
void scroll_up();  // interior up one row, the new last row blank in the window's attribute

// Whole-screen helpers.
void blank_screen(std::uint8_t attr);  // every cell a blank, cursor to 0,0
void put_text_at(int row, int col, std::string_view text, std::uint8_t attr);  // cut at column 79
void hide_cursor();
void show_cursor();  // the normal underline shape

}  // namespace dov::win
