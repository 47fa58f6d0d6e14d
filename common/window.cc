/*
 * Keeps a stack of text windows and draws them cell by cell through screen::put. Opening saves the
 * cells and the cursor underneath, closing puts them back, and the calls in between act on the top
 * of the stack. Positioned text is clipped to the interior and leaves the window's cursor alone,
 * while write and write_char run through advance, which wraps and scrolls. The whole-screen
 * helpers at the end bypass the stack, so they can paint over open windows without those windows
 * knowing.
 */
#include "common/window.h"

#include <string>
#include <vector>

#include "platform/screen.h"

namespace dov::win {
namespace {

constexpr std::uint8_t blank = ' ';

// The initialisers below fill these by position, so the order of the members matters.
struct border_chars {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr border_chars double_top_chars{0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE};
constexpr border_chars single_chars{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};

// Sizes are derived from the corners and the style: a bordered window on rows 15 to 21 has 7 rows
// outside and 7 - 2 = 5 inside. open() lets in only windows whose height and width are at least 1.
struct window {
  int top = 0, left = 0, bottom = 0, right = 0;  // outer corners, border included
  border_style style = border_style::none;
  std::uint8_t border_attr = 0x07;
  std::uint8_t attr = 0x07;
  std::string title;
  // The window's cursor in interior positions; row may equal the interior
  // height: the cursor then waits below the last row, and the interior
  // scrolls only when something is written there.
  int cur_row = 0, cur_col = 0;
  // Row by row from the top left corner, border included; close() reads it back in the same order.
  std::vector<screen::cell> saved;  // what lay under the window
  int saved_cursor_row = 0, saved_cursor_col = 0;

  int inset() const { return style == border_style::none ? 0 : 1; }
  int first_row() const { return top + inset(); }
  int first_col() const { return left + inset(); }
  int height() const { return bottom - top + 1 - 2 * inset(); }
  int width() const { return right - left + 1 - 2 * inset(); }
};

// A push can move the windows in memory, so a pointer from active() must not be kept across
// open(), close() or release().
std::vector<window>& stack() {
  static std::vector<window> s;
  return s;
}

window* active() { return stack().empty() ? nullptr : &stack().back(); }

// Both ends are included; a bottom above the top fills nothing.
void fill(int top, int left, int bottom, int right, std::uint8_t attr) {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) screen::put(r, c, blank, attr);
}

// A title of 10 in an interior of 49 starts (49 - 10) / 2 = 19 cells after the corner; one longer
// than the interior is cut to it.
void draw_title(const window& w) {
  if (w.style == border_style::none || w.title.empty()) return;
  const int room = w.width();
  const std::string text = w.title.substr(0, static_cast<std::size_t>(room));
  const int start = w.first_col() + (room - static_cast<int>(text.size())) / 2;
  for (std::size_t i = 0; i < text.size(); ++i)
    screen::put(w.top, start + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), w.border_attr);
}

void draw_border(const window& w) {
  if (w.style == border_style::none) return;
  const border_chars& b = w.style == border_style::single ? single_chars : double_top_chars;
  for (int c = w.left + 1; c < w.right; ++c) {
    screen::put(w.top, c, b.horizontal, w.border_attr);
    screen::put(w.bottom, c, b.horizontal, w.border_attr);
  }
  for (int r = w.top + 1; r < w.bottom; ++r) {
    screen::put(r, w.left, b.vertical, w.border_attr);
    screen::put(r, w.right, b.vertical, w.border_attr);
  }
  screen::put(w.top, w.left, b.top_left, w.border_attr);
  screen::put(w.top, w.right, b.top_right, w.border_attr);
  screen::put(w.bottom, w.left, b.bottom_left, w.border_attr);
  screen::put(w.bottom, w.right, b.bottom_right, w.border_attr);
  // Last, because the horizontal line has just been drawn over the title's cells.
  draw_title(w);
}

void clear_interior(const window& w) {
  fill(w.first_row(), w.first_col(), w.first_row() + w.height() - 1, w.first_col() + w.width() - 1, w.attr);
}

// The screen cursor follows the window's cursor; while it waits below the
// last row it shows on the last row.
void place_screen_cursor(const window& w) {
  const int row = w.cur_row < w.height() ? w.cur_row : w.height() - 1;
  screen::set_cursor(w.first_row() + row, w.first_col() + w.cur_col);
}

// Positions outside the interior are dropped without a word, which keeps text off the border
// whatever row or column a caller passes.
void put_interior(const window& w, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= w.height() || col < 0 || col >= w.width()) return;
  screen::put(w.first_row() + row, w.first_col() + col, ch, attr);
}

// Works from the top down, so each row is copied before it is overwritten. Colours move with their
// characters; the window's cursor stays, and callers adjust it where needed.
void scroll(window& w) {
  const int r0 = w.first_row(), c0 = w.first_col();
  for (int r = 0; r + 1 < w.height(); ++r)
    for (int c = 0; c < w.width(); ++c) {
      const screen::cell below = screen::get(r0 + r + 1, c0 + c);
      screen::put(r0 + r, c0 + c, below.ch, below.attr);
    }
  fill(r0 + w.height() - 1, c0, r0 + w.height() - 1, c0 + w.width() - 1, w.attr);
}

// Puts one byte at the window's cursor and moves on. In an interior of 5 rows a '\n' on row 4 only
// moves the cursor to row 5; a character then scrolls and lands on row 4, whereas another '\n'
// scrolls and leaves the cursor on row 5.
void advance(window& w, std::uint8_t ch, std::uint8_t attr) {
  if (ch == '\n') {
    w.cur_col = 0;
    if (w.cur_row < w.height())
      ++w.cur_row;
    else
      scroll(w);  // already below the last row: the empty line scrolls in
    return;
  }
  if (w.cur_row >= w.height()) {
    scroll(w);
    w.cur_row = w.height() - 1;
  }
  put_interior(w, w.cur_row, w.cur_col, ch, attr);
  // The wrap happens as soon as a row is full, so a '\n' straight after a full row leaves an empty
  // row behind it.
  if (++w.cur_col >= w.width()) {
    w.cur_col = 0;
    ++w.cur_row;
  }
}

}  // namespace

bool open(int top, int left, int bottom, int right, border_style style, std::uint8_t border_attr,
          std::uint8_t attr) {
  const int inset = style == border_style::none ? 0 : 1;
  // On the screen, with at least one interior cell.
  if (top < 0 || left < 0 || bottom >= screen::rows() || right >= screen::columns) return false;
  // With a border this asks for at least 3 rows and 3 columns, without one for a single cell.
  if (bottom - top < 2 * inset || right - left < 2 * inset) return false;

  window w;
  w.top = top;
  w.left = left;
  w.bottom = bottom;
  w.right = right;
  w.style = style;
  w.border_attr = border_attr;
  w.attr = attr;
  // The cursor and the cells are saved before anything is drawn; later they would hold the new
  // window's own border and blanks.
  w.saved_cursor_row = screen::cursor_row();
  w.saved_cursor_col = screen::cursor_col();
  w.saved.reserve(static_cast<std::size_t>((bottom - top + 1) * (right - left + 1)));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) w.saved.push_back(screen::get(r, c));

  draw_border(w);
  clear_interior(w);
  place_screen_cursor(w);
  // The window is moved from here, so nothing may use w after this line.
  stack().push_back(std::move(w));
  return true;
}

// Puts back the cells as they were at open(), so anything painted over that area since then is
// lost. The pop comes last because w points into the stack.
void close() {
  window* w = active();
  if (w == nullptr) return;
  std::size_t i = 0;
  for (int r = w->top; r <= w->bottom; ++r)
    for (int c = w->left; c <= w->right; ++c, ++i) screen::put(r, c, w->saved[i].ch, w->saved[i].attr);
  screen::set_cursor(w->saved_cursor_row, w->saved_cursor_col);
  stack().pop_back();
}

void release() {
  if (!stack().empty()) stack().pop_back();
}

int depth() { return static_cast<int>(stack().size()); }

int rows() { return active() ? active()->height() : 0; }
int columns() { return active() ? active()->width() : 0; }
int first_screen_row() { return active() ? active()->first_row() : 0; }
int first_screen_col() { return active() ? active()->first_col() : 0; }

// Only the window's cursor goes home; the screen cursor follows at the next set_cursor or write.
void clear() {
  window* w = active();
  if (w == nullptr) return;
  clear_interior(*w);
  w->cur_row = 0;
  w->cur_col = 0;
}

// Characters are read back from the screen, and each interior cell gets the one new colour,
// whatever colour its text was written in. A title is redrawn with the border.
void recolour(std::uint8_t border_attr, std::uint8_t attr) {
  window* w = active();
  if (w == nullptr) return;
  w->border_attr = border_attr;
  w->attr = attr;
  for (int r = 0; r < w->height(); ++r)
    for (int c = 0; c < w->width(); ++c) {
      const int sr = w->first_row() + r, sc = w->first_col() + c;
      screen::put(sr, sc, screen::get(sr, sc).ch, attr);
    }
  draw_border(*w);
}

void title(std::string_view text) {
  window* w = active();
  if (w == nullptr || w->style == border_style::none) return;
  // The whole top border again, so a shorter title leaves nothing of a longer one.
  w->title = std::string(text);
  draw_border(*w);
}

// Text starting left of the interior loses its first characters: "abcd" at column -2 shows "cd" at
// column 0. Nothing wraps.
void put_text(int row, int col, std::string_view text, std::uint8_t attr) {
  const window* w = active();
  if (w == nullptr) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c >= w->width()) break;
    put_interior(*w, row, c, static_cast<std::uint8_t>(text[i]), attr);
  }
}

void put_char(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  const window* w = active();
  if (w != nullptr) put_interior(*w, row, col, ch, attr);
}

void centre(int row, std::string_view text, std::uint8_t attr) {
  const window* w = active();
  if (w == nullptr) return;
  const int length = static_cast<int>(text.size());
  if (length > w->width()) return;
  // Each half is rounded by itself, unlike in draw_title: a length of 41 in a width of 50 starts
  // at 25 - 20 = 5, not at 9 / 2 = 4.
  put_text(row, w->width() / 2 - length / 2, text, attr);
}

// Clamped to the last row, so only advance can bring the cursor to the waiting place below it.
void set_cursor(int row, int col) {
  window* w = active();
  if (w == nullptr) return;
  w->cur_row = row < 0 ? 0 : row >= w->height() ? w->height() - 1 : row;
  w->cur_col = col < 0 ? 0 : col >= w->width() ? w->width() - 1 : col;
  place_screen_cursor(*w);
}

int cursor_row() { return active() ? active()->cur_row : 0; }
int cursor_col() { return active() ? active()->cur_col : 0; }

void write(std::string_view text, std::uint8_t attr) {
  window* w = active();
  if (w == nullptr) return;
  for (char ch : text) advance(*w, static_cast<std::uint8_t>(ch), attr);
  // Once for the whole text, not after each character.
  place_screen_cursor(*w);
}

void write_char(std::uint8_t ch, std::uint8_t attr) {
  window* w = active();
  if (w == nullptr) return;
  advance(*w, ch, attr);
  place_screen_cursor(*w);
}

void scroll_up() {
  window* w = active();
  if (w != nullptr) scroll(*w);
}

// Open windows stay on the stack with their saved cells; their borders and text have to be drawn
// again.
void blank_screen(std::uint8_t attr) {
  fill(0, 0, screen::rows() - 1, screen::columns - 1, attr);
  screen::set_cursor(0, 0);
}

// Only the right edge is checked here; row and a negative column go to screen::put as they are,
// which is why centred_line clamps its column first.
void put_text_at(int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c >= screen::columns) break;
    screen::put(row, c, static_cast<std::uint8_t>(text[i]), attr);
  }
}

void hide_cursor() { screen::show_cursor(false); }
void show_cursor() { screen::show_cursor(true); }

}  // namespace dov::win
