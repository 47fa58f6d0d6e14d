// The text `reflag --help` prints.
#pragma once

#include <string_view>

namespace dov::reflag {

inline constexpr std::string_view usage_text =
R"(Usage: reflag SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       reflag --help | --version

Marks every message of a Kyr mailbag read (READ 1) or every one unread
(READ 0) by setting or clearing the read bit of each record of its index.
SOURCE is the index, MAILnIDX.KYR of the chosen node, as the dov menu
passes it; NODE, SORT, APPEND, ATTRIBUTE and LIMIT are the menu's other
arguments (ATTRIBUTE is the screen colour to leave behind). With any other
count of arguments it runs only when $$Active.Kyr lies in the current
directory (started by the mail reader), on MAIL1IDX.KYR, marking unread.

Files:
  reads      the index named by SOURCE
  writes     the same index, whole: written aside and renamed into place,
             so a failed run leaves it as it was

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done; 1 cannot open the index, 2 cannot read it (also when
its length is not a whole number of 12-byte records), 3 cannot write it,
4 out of memory, 21 wrong number of arguments, 23 another run holds the
directory.

See reflag(1).
)";

}  // namespace dov::reflag
