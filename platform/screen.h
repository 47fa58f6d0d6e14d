// Video memory of the PC text screen and its display on a terminal.
//
// The programs draw only into video memory (through the window layer of
// common/). This module shows it on the terminal when standard output is
// one, keeps the DOV_VIDEO file, and hands the screen over to a program
// started in place or as a child.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dov::screen {

constexpr int columns = 80;
constexpr int min_rows = 25;
constexpr int max_rows = 66;

struct cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
};

// Takes the screen over: finds `rows` (DOV_ROWS, else the terminal's
// height limited to 25..66, else 25), loads the screen handed over by the
// starting program or from DOV_VIDEO, else a blank screen in 0x07 with the
// cursor at 0,0. Sets up the terminal when standard output is one and
// registers the restore for every way out. Call once, first thing.
void init();
// Blank video memory of `rows` rows (25..66), cursor at 0,0 and shown.
// For tests of what draws; the terminal and the files stay as they are.
void reset(int rows);

int rows();

// True when what is drawn is seen somewhere: standard output is a terminal
// or DOV_VIDEO names a file. Without either the programs run quietly.
bool has_output();

// Cells outside the screen read as a blank in 0x07 and ignore writes.
cell get(int row, int col);
void put(int row, int col, std::uint8_t ch, std::uint8_t attr);

void set_cursor(int row, int col);
int cursor_row();
int cursor_col();
void show_cursor(bool visible);
bool cursor_visible();

// Makes what was drawn visible: writes the terminal diff and the DOV_VIDEO
// file. Called before every wait (keyboard, clock); drawing calls it on
// its own at most about 30 times a second.
void flush();

// Last flush, video file saved, terminal restored (colours reset, cursor
// shown where the program left it, mouse reports still on their way read
// and dropped, raw mode off; the normal screen back with the lines of
// leave_line when this program is the last of its chain). Safe to call
// twice; runs at exit anyway.
void finish();

// finish(), then, when the drawing stays on the terminal (no alternate
// screen to leave), the cursor at the start of the line below it: for
// plain text written on the way out, so that neither it nor the shell's
// prompt lands inside the drawing.
void finish_for_text();

// While held, flushes leave the terminal alone (the DOV_VIDEO file is
// still written), so what another program wrote there stays in view: the
// terminal's normal screen, when the drawing is on the alternate one.
// write_held() adds code page 437 text to it (CR and LF as they are).
// Letting go goes back to the alternate screen and draws the whole screen
// at the next flush; a program that ends held leaves the text as it is,
// the shell's prompt on a line of its own below it.
void hold_terminal(bool held);
void write_held(std::string_view text);

// A line the user must still see once the program has ended (a closing
// box's text, a fatal error's lines): written on the terminal's normal
// screen as the program ends, in code page 437. Nothing without a terminal.
void leave_line(std::string_view text);
// Video memory is shown on a terminal (standard output is one).
bool on_terminal();
// The terminal's bell (BEL), at once; nothing without a terminal.
void beep();

// Rows the display can show: the terminal's height (at most max_rows),
// without a terminal the rows found at init.
int display_rows();
// Changes the screen to n rows (min_rows..display_rows(), or the rows it
// has): the top rows keep their cells, new rows are blank in 0x07, and the
// next flush draws everything again. False when n cannot be shown.
bool set_rows(int n);

// Screen rows above the part the terminal shows (a terminal shorter than
// the screen shows its bottom rows); 0 without a terminal. Terminal rows
// plus this are screen rows.
int hidden_top_rows();

// Where the program started next shows what it writes: on the drawing
// (a program started in place, an archiver), or on the terminal's normal
// screen (a shell or command the user starts).
enum class next_screen { drawing, normal };
// Before starting another program (in place or as a child): flush, save
// the video file, put the cells where the other program finds them, drop
// mouse reports still on their way, and give the terminal back its
// original mode. `resume()` after a child returns takes the terminal
// again (the alternate screen too, unless held) and reloads the cells the
// child left.
void before_exec(next_screen where = next_screen::drawing);
void resume();

// For a program that needs answers (the editor, the front end's
// dialogs): while a terminal shows the screen and has fewer than `rows`
// rows or `cols` columns, flushes show only one line saying that `name`
// needs that size and how big the terminal is; once it is large enough
// again the whole screen is drawn. An empty `name` drops the need.
void require_room(const std::string& name, int rows, int cols);
// True while that line stands instead of the screen (the size checked
// afresh after a resize).
bool lacks_room();

// Ctrl-Z: the terminal given back as before another program starts, the
// job stopped; after fg the terminal is taken again and the whole screen
// drawn. Without a terminal nothing happens.
void suspend();

// Mouse reports on the terminal on or off (keyboard::want_mouse); always
// off at exit and while another program runs.
// The keyboard tells whether the last mouse report had a button down: the
// release still to come is dropped when the terminal is given back.
void mouse_buttons_held(bool held);
void set_mouse_reports(bool on);

}  // namespace dov::screen
