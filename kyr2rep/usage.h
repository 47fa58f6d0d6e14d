// The text `kyr2rep --help` prints.
#pragma once

#include <string_view>

namespace dov::kyr2rep {

// Holds the whole help screen as one compile-time string, so printing it needs no formatting. The
// raw literal keeps line breaks and indents as typed: the text begins right after the opening
// parenthesis, with no blank line first, and ends with a line break. Quotes and backslashes need
// no escape, but a closing parenthesis directly followed by a double quote would end the literal.
// Nothing ties the numbers and file names in it to the code, so a changed exit status, such as 25
// for the disk-space check, must be changed here by hand.
inline constexpr std::string_view usage_text =
R"(Usage: kyr2rep SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       kyr2rep --help | --version

Turns the mail reader's replies into a QWK reply packet, BOARD.REP in the
bundle directory, packed by an external archiver (zip by default). SOURCE
names the mail directory (its directory part counts, as in DIR/*.Msg),
NODE the node character (1-9, A-Z), ATTRIBUTE the screen colour to leave
behind (0-255); SORT, APPEND, READ and LIMIT are taken and ignored. With any
other count of arguments it runs only when $$Active.Kyr lies in the current
directory (started by the mail reader).

Files:
  reads      USERn.KYR, BATnMAIL.KYR, RESPONSE.KYR, the reply texts N.MSG,
             ORIGIN.KYR and the conference table CONFSn.KYR (when there)
             from the mail directory; Config.Kyr, the first found in the
             current directory, $XDG_CONFIG_HOME/dov (~/.config/dov),
             /etc/dov, then beside the program
  writes     BOARD.MSG in the current directory, packed into
             BUNDLEPATH/BOARD.REP (an existing packet is unpacked and
             extended); the packet is unpacked again and checked before
             anything is deleted
  deletes    RESPONSE.KYR and the packed reply texts, once the packet
             holds them; a failed run leaves every file as it was

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)
  PATH         where the archivers are found (absolute entries only)

Exit status: 0 done; 1 cannot open a file, 2 cannot read a file, 3 cannot
write a file, 19 the mailbag does not come from a QWK packet, 20 archiver
not found, failed or made a bad packet, 21 wrong number of arguments, 23
another run in this directory, 24 the existing packet's message file is
damaged, 25 not enough free disk space.

See kyr2rep(1).
)";

}  // namespace dov::kyr2rep
