// The text `dov --help` prints.
#pragma once

#include <string_view>

namespace dov::frontend {

// The raw string is the output itself: line breaks and leading blanks count, it begins directly
// after the opening parenthesis so that no empty line comes first, and a closing parenthesis
// followed by a double quote inside the text would end it early. The names, numbers and defaults
// repeat what the switch reader accepts, so a change there needs one here. The range given for /lN
// is not enforced by refusing larger values: the reading is kept in 16 bits, so /l70000 means
// 70000 - 65536 = 4464 messages.
inline constexpr std::string_view usage_text =
R"(Usage: dov [/cName|/cN] [/sPATH] [/nX] [/oName|/oN] [/a]
           [/fNone|/fRead|/f0|/f1] [/lN]
       dov --help | --version

The menu of the conversions: asks for the conversion, its source and its
options, then starts the chosen converter in its own place. Switches begin
with a slash and one letter, letter case ignored; a switch it does not know
is ignored, a later one overrides an earlier one.

  /cName, /cN  the conversion (the dialogs are then skipped): Archive 0,
               Pkt2Kyr 1, Kyr2Pkt 2, Qwk2Kyr 3, Kyr2Rep 4, KySplice 5,
               KySlice 6, Vms2Kyr 7, Kyr2Vms 8, ReFlag 9, UnPost 10, Esc2Txt 11
  /sPATH       the source (a file, or a directory for 1, 4, 5 and 8);
               default for Qwk2Kyr: Messages.Dat
  /nX          the node character, 1-9 or A-Z (default 1)
  /oName, /oN  sort order: None 0, Date 1, Name 2, Subject 3, Area 4
  /a           append to the mailbag
  /fNone, /f0  messages unread (default); /fRead, /f1: messages read
  /lN          convert at most N messages (0 to 65535, default 65535)

Converters are looked for beside dov, named with or without ".Exe",
letter case ignored.

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 when the menu is left with Esc; otherwise the converter's
status, or an error code: 1 no source for Esc2Txt, 2 the dialogs without
a terminal (and without DOV_VIDEO), 4 out of memory, 5 name longer than 80
characters, 20 converter not found or not started; 124 when a key script
runs out.

See dov(1).
)";

}  // namespace dov::frontend
