// DOV_KEYS scripts: the keys and mouse events a test types.
//
//   script  = { token | white space | "#" comment-to-end-of-line }
//   token   = named | modifier "-" (named | letter) | text | mouse
//   named   = Esc Enter Tab Backspace Up Down Left Right Home End PgUp PgDn
//             Ins Del F1 ... F12            (letter case ignored)
//   modifier= Alt | Ctrl | Shift            (several may be chained)
//   text    = '"' { character | \" | \\ | \xNN } '"'   one key each; a
//             character is UTF-8 and must exist in code page 437, \xNN is
//             the code page 437 byte itself
//   mouse   = "mouse:" ("-" | "L" | "R" | "LR") ":" column ":" row
//             buttons held after the event, 0-based cell
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace dov::keyboard {

struct script_parse {
  std::vector<event> events;
  std::string error;  // empty when the whole script is good
  int error_line = 0;
};

// Parses a whole script. A mouse event's `changed` is worked out from the
// mouse event before it (none held at the start).
script_parse parse_key_script(std::string_view text);

}  // namespace dov::keyboard
