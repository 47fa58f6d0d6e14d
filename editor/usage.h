// The text `kwil --help` prints.
#pragma once

#include <string_view>

namespace dov::kwil {

inline constexpr std::string_view usage_text =
R"(Usage: kwil FILE
       kwil --help | --version

The reply editor: edits the text FILE (created when missing) in one framed
window and writes it back on leaving with a save. Only the first argument
is used. Esc or F10 ends editing.

Files:
  reads      CONFIG.KYR and CONFIG.KWL (current directory, else along PATH)
  writes     FILE, through a temporary file in its own directory

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)
  COMSPEC, SHELL  the shell for Alt-F5 and Alt-F3 (COMSPEC, else SHELL,
               else /bin/sh)

Exit status: 0 done, saved or not; 1 no file argument, no memory for the
text, or FILE exists but cannot be loaded (unreadable, or longer than the
text limit: it is left as it was); 124 when a key script runs out.
Ctrl-C, SIGTERM and SIGHUP end it with the closing report, the text not
saved, by that signal.

See kwil(1).
)";

}  // namespace dov::kwil
