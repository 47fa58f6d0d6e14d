// The text `esc2txt --help` prints.
#pragma once

#include <string_view>

namespace dov::esc2txt {

// Holds the help text that main() hands to answer_help_or_version() together with the program's
// name. It is a raw string literal, printed with the line breaks and spacing typed here. Several
// facts in it are set elsewhere and have to be kept equal by hand: the page size and the 77
// characters a line come from ansi_page, the choice between .TXT and .ASC from output_name(), and
// the meaning of APPEND from start_up().
inline constexpr std::string_view usage_text =
R"(Usage: esc2txt SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       esc2txt --help | --version

Turns an ANSI screen file (a board's welcome or news screen, say) into
plain text: the file is played onto a page of 50 rows by 80 columns as a
terminal would (cursor moves, clearing; colours are dropped) and the page
is written out as lines of at most 77 characters, followed by an empty
line. The output lies in the current directory, named as SOURCE with the
extension .TXT (.ASC when SOURCE ends in .TXT). APPEND 1 adds to an
existing output, APPEND 0 replaces it; NODE, SORT, READ and LIMIT are the
dov menu's other arguments, ignored here, and ATTRIBUTE is the screen
colour to leave behind. With any other count of arguments it runs only
when $$Active.Kyr lies in the current directory, and then has no source.

Files:
  reads      SOURCE (an ordinary file)
  writes     NAME.TXT or NAME.ASC, whole: written aside and renamed into
             place, so a failed run leaves an old output as it was

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done; 1 cannot open a file (or no source), 2 cannot read
it, 3 cannot write the output, 4 out of memory, 21 wrong number of
arguments, 23 another run holds the directory.

See esc2txt(1).
)";

}  // namespace dov::esc2txt
