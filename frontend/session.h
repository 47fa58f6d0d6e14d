// The front end's start and quit: the colour the user had, and giving the
// screen back in it.
#pragma once

#include <string>
#include <vector>

#include "frontend/settings.h"

namespace dov::frontend {

// Takes the screen over and notes the attribute under the cursor as
// screen_attribute (also for fatal_error); hides the cursor.
void start_screen(settings& s);
// Reads the switches; fatal error 5 for a /s argument that is too long.
void apply_switches(settings& s, const std::vector<std::string>& args);
// Paints the backdrop, the status row and the logo; fatal error 4 when a
// window cannot be opened.
void paint_screen(int rows);
// Esc in a dialog: the screen blanked in screen_attribute, the cursor
// shown at row rows-3, exit status 0.
[[noreturn]] void quit(const settings& s);
// Dialogs with nothing to show them on (no terminal on standard output, no
// DOV_VIDEO): one line on standard error naming the /c switch, status 2,
// rather than keys read blind.
[[noreturn]] void stop_without_screen();

}  // namespace dov::frontend
