// The bytes that make a terminal show video memory: fixed xterm sequences,
// no terminal library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video_file.h"

namespace dov::terminal {

// SGR that sets a PC attribute: colours 0-7 with the red and blue bits
// swapped into ANSI order, bright foreground as 90-97, bit 7 as blink.
std::string sgr_of(std::uint8_t attr);

// Screen rows above what a terminal of term_rows shows: a terminal shorter
// than the screen shows its bottom rows (0 when it is tall enough or its
// height is unknown).
int hidden_top_rows(int screen_rows, int term_rows);

// Bytes that turn a terminal of term_rows x term_cols showing `shown` into
// one showing `wanted`: only the cells that differ, then the cursor. With
// no `shown` (or one of another size) the terminal is taken to hold
// anything: it is cleared and every cell written. A shorter terminal shows
// the bottom rows, a narrower one the left columns; the cursor is kept
// inside it.
std::string render(const video_image* shown, const video_image& wanted, int term_rows, int term_cols);

// Switches mouse reports (buttons, drags, SGR 1006 coordinates) on or off.
std::string mouse_mode(bool on);

// What a program leaves behind: colours reset, mouse reports off, the
// cursor shown where video memory has it.
std::string render_exit(const video_image& wanted, int term_rows, int term_cols);

// What a program leaves on a terminal that shows something else than its
// drawing (the normal screen): colours reset, mouse reports off, the
// cursor shown where it is.
std::string render_plain_exit();

// Switches to the terminal's alternate screen (the cursor saved, the
// screen blank) or back to the normal one (its text and the saved cursor
// as they were before).
std::string alternate_screen(bool on);

// Asks the terminal where its cursor is (DSR 6): the answer, ESC [ row ;
// col R, comes after every byte the terminal sent before it.
std::string cursor_report_request();
// Where an answer to cursor_report_request ends in `bytes`
// (npos when none has come).
std::size_t cursor_report_end(std::string_view bytes);

// Moves the cursor to the start of the line below the drawing, for text
// written on the way out: the row after the screen's last, or, when the
// drawing fills the terminal to its bottom, a new line that scrolls it up.
std::string below_drawing(const video_image& wanted, int term_rows);

}  // namespace dov::terminal
