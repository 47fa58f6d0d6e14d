/*
 * Takes the screen over, paints it and gives it back. start_screen has to come first, since it
 * initialises the screen and records the attribute that quit later blanks it with. quit and
 * stop_without_screen both end the process.
 */
#include "frontend/session.h"

#include <cstdio>
#include <cstdlib>

#include "common/fatal_error.h"
#include "common/run_state.h"
#include "common/window.h"
#include "frontend/backdrop.h"
#include "frontend/logo.h"
#include "frontend/status_row.h"
#include "frontend/switches.h"
#include "platform/screen.h"

namespace dov::frontend {

void start_screen(settings& s) {
  screen::init();
  // Must come before paint_screen, or the cell could hold the backdrop's colour instead of the one
  // found at the start.
  s.screen_attribute = screen::get(screen::cursor_row(), screen::cursor_col()).attr;
  run().screen_attribute = s.screen_attribute;
  run().started_by_reader = false;
  win::hide_cursor();
}

void apply_switches(settings& s, const std::vector<std::string>& args) {
  if (read_switches(args, s) == switch_result::source_too_long) fatal_error(error::name_too_long, "");
  // Copied after the switches are read, so a /l value reaches the run state; without one the
  // default 65535 does.
  run().message_limit = s.message_limit;
}

void paint_screen(int rows) {
  if (!paint_backdrop(rows)) fatal_error(error::no_memory, "");
  show_status_template();
  if (!open_logo(rows)) fatal_error(error::no_memory, "");
}

void quit(const settings& s) {
  std::fflush(nullptr);
  win::blank_screen(s.screen_attribute);
  win::show_cursor();
  screen::set_cursor(screen::rows() - 3, 0);
  screen::finish();
  std::exit(0);
}

void stop_without_screen() {
  constexpr int usage_status = 2;
  screen::finish_for_text();
  std::fputs("dov: no terminal to show the dialogs on; choose the conversion with /c (for example dov /c3)\n",
             stderr);
  std::exit(usage_status);
}

}  // namespace dov::frontend
