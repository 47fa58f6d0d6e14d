// The text `kwil --help` prints.
#pragma once

#include <string_view>

namespace dov::kwil {

// Holds the help text as one raw string literal, so line breaks, quotes and column spacing reach
// the reader just as typed here. The text starts right after the opening parenthesis, which avoids
// an empty first line, and the line break before the closing one ends the output. A closing
// parenthesis followed directly by a double quote would end the literal early. The limits,
// defaults and exit statuses are plain characters, so a change to them in the program has to be
// made here by hand.
inline constexpr std::string_view usage_text =
R"(Usage: kwil FILE
       kwil --help | --version

The reply editor: edits the text FILE (created when missing) in one framed
window and writes it back on leaving with a save. Only the first argument
is used. Esc, F10 or Ctrl-C ends editing (Ctrl-C again at the save
question leaves without saving); Ctrl-S saves and goes on; Alt-Backspace
or Alt-U undoes the last edit; Shift with a cursor key marks; Ctrl-Z
suspends (fg comes back).

Files:
  reads      CONFIG.KYR and CONFIG.KWL: the first found in the current
             directory, $XDG_CONFIG_HOME/dov (~/.config/dov), /etc/dov,
             then beside the program
  writes     FILE, through a temporary file in its own directory;
             FILE.save (or FILE.save.1 ...) with the text when it ends
             unsaved by a kill, a closed terminal or Esc (Ctrl-C) at
             the "needs 80x20" line

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)
  COMSPEC, SHELL  the shell for Alt-F5 and Alt-F3 (COMSPEC, else SHELL,
               else /bin/sh)

Exit status: 0 done, saved or not; 1 no file argument, no memory for the
text, or FILE exists but cannot be loaded (unreadable, or longer than the
text limit: it is left as it was); 2 no terminal on standard output and
no DOV_VIDEO; 124 when a key script runs out. SIGTERM and SIGHUP end it
with the closing report, FILE not written, by that signal.

See kwil(1).
)";

}  // namespace dov::kwil
