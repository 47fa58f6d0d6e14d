#include "platform/terminal_writer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace dov::terminal {
namespace {

constexpr std::uint8_t blink_bit = 0x80;
constexpr std::uint8_t bright_bit = 0x08;

// PC colour order is blue, green, red in bits 0-2; ANSI is red, green, blue.
int ansi_colour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void cup(std::string& out, int row, int col) {
  out += "\x1b[";  // CUP: cursor position, 1-based
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
}

void place_cursor(std::string& out, const video_image& wanted, int term_rows, int term_cols) {
  const int offset = hidden_top_rows(wanted.rows, term_rows);
  const int max_row = std::max(0, std::min(wanted.rows, term_rows) - 1);
  const int max_col = std::max(0, std::min(wanted.columns, term_cols) - 1);
  cup(out, std::clamp(wanted.cursor_row - offset, 0, max_row), std::clamp(wanted.cursor_col, 0, max_col));
}

constexpr const char* hide_cursor = "\x1b[?25l";  // DECTCEM off
constexpr const char* show_cursor = "\x1b[?25h";  // DECTCEM on

}  // namespace

int hidden_top_rows(int screen_rows, int term_rows) {
  return term_rows > 0 && screen_rows > term_rows ? screen_rows - term_rows : 0;
}

std::string sgr_of(std::uint8_t attr) {
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  std::string s = "\x1b[0;";  // SGR: reset, then set everything
  if (attr & blink_bit) s += "5;";
  s += std::to_string(((attr & bright_bit) ? 90 : 30) + ansi_colour(fg));
  s += ';';
  s += std::to_string(40 + ansi_colour(bg));
  s += 'm';
  return s;
}

std::string render(const video_image* shown, const video_image& wanted, int term_rows, int term_cols) {
  if (shown && (shown->rows != wanted.rows || shown->columns != wanted.columns ||
                shown->cells.size() != wanted.cells.size()))
    shown = nullptr;
  std::string out;
  // A short terminal shows the bottom rows: prompts and the status row live there.
  const int offset = hidden_top_rows(wanted.rows, term_rows);
  const int rows = std::min(wanted.rows, term_rows);
  const int cols = std::min(wanted.columns, term_cols);
  bool cursor_on = shown ? shown->cursor_visible : true;
  if (!shown) {
    out += hide_cursor;
    cursor_on = false;
    out += "\x1b[0m\x1b[H\x1b[2J";  // SGR 0, home, erase the whole display
  }

  int at_row = -1, at_col = -1;  // where the terminal's cursor is, -1 unknown
  int attr_now = -1;             // the SGR in force, -1 unknown
  bool drew = false;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const screen::cell& want = wanted.at(r + offset, c);
      if (shown) {
        const screen::cell& have = shown->at(r + offset, c);
        if (have.ch == want.ch && have.attr == want.attr) continue;
      }
      if (cursor_on) {
        out += hide_cursor;  // no cursor flicker across the screen while drawing
        cursor_on = false;
      }
      if (at_row != r || at_col != c) cup(out, r, c);
      if (attr_now != want.attr) {
        out += sgr_of(want.attr);
        attr_now = want.attr;
      }
      out += cp437::glyph_utf8(want.ch);
      drew = true;
      at_row = r;
      // After the last column the terminal waits to wrap; never write there unplaced.
      at_col = c + 1 < term_cols ? c + 1 : -1;
    }
  }

  const bool moved = !shown || drew || shown->cursor_row != wanted.cursor_row ||
                     shown->cursor_col != wanted.cursor_col;
  if (moved) place_cursor(out, wanted, term_rows, term_cols);
  if (wanted.cursor_visible && !cursor_on) out += show_cursor;
  if (!wanted.cursor_visible && cursor_on) out += hide_cursor;
  return out;
}

std::string mouse_mode(bool on) {
  // 1000 button reports, 1002 with drags, 1006 SGR coordinates.
  return on ? "\x1b[?1000h\x1b[?1002h\x1b[?1006h" : "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
}

std::string render_exit(const video_image& wanted, int term_rows, int term_cols) {
  std::string out = "\x1b[0m";  // SGR 0: the terminal's own colours again
  out += mouse_mode(false);
  place_cursor(out, wanted, term_rows, term_cols);
  out += show_cursor;
  return out;
}

std::string render_plain_exit() {
  std::string out = "\x1b[0m";  // SGR 0
  out += mouse_mode(false);
  out += show_cursor;
  return out;
}

std::string alternate_screen(bool on) {
  // 1049: the alternate screen with the cursor saved and restored (xterm).
  return on ? "\x1b[?1049h" : "\x1b[?1049l";
}

std::string cursor_report_request() { return "\x1b[6n"; }  // DSR 6

std::size_t cursor_report_end(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int fields = 0;
    bool digits = false;
    for (; i < bytes.size(); ++i) {
      const char ch = bytes[i];
      if (ch >= '0' && ch <= '9') {
        digits = true;
      } else if (ch == ';' && digits && fields == 0) {
        ++fields;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && fields == 1 && digits) return i + 1;
  }
  return std::string_view::npos;
}

std::string below_drawing(const video_image& wanted, int term_rows) {
  std::string out;
  if (term_rows > wanted.rows) {
    cup(out, wanted.rows, 0);
  } else {
    // The drawing reaches the terminal's last row: a new line scrolls it up by one.
    cup(out, std::max(term_rows, 1) - 1, 0);
    out += "\r\n";
  }
  return out;
}

}  // namespace dov::terminal
