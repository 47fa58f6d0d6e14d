// The text `qwk2kyr --help` prints.
#pragma once

#include <string_view>

namespace dov::qwk {

inline constexpr std::string_view usage_text =
R"(Usage: qwk2kyr SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       qwk2kyr --help | --version

Turns a QWK packet into a Kyr mailbag in the current directory. SOURCE
names the packet's MESSAGES.DAT (an unpacked packet) or a packed packet
(zip or ARJ, whatever its name), which is unpacked into a private
directory beside the mailbag and removed afterwards; the packed file is
kept. The arguments are those the dov menu passes: NODE the node
character (1-9, A-Z), SORT ignored, APPEND 0 or 1, READ 0 or 1 (mark the
messages read), ATTRIBUTE the screen colour to leave behind (0-255), LIMIT
the most messages to convert (0-65535). With any other count of arguments
it runs only when $$Active.Kyr lies in the current directory (started by
the mail reader).

Files:
  reads      CONTROL.DAT, MESSAGES.DAT, the welcome, news and bulletin
             files from the packet's directory; Config.Dov in the current
             directory, else Config.Kyr, the first found in the current
             directory, $XDG_CONFIG_HOME/dov (~/.config/dov), /etc/dov,
             then beside the program
  writes     USERn.KYR, AREASn.KYR, ACCESSn.KYR, BAG_ID.KYR, BATnMAIL.KYR,
             MAILnIDX.KYR, SUMMARYn.KYR (n is the node) and the echo log;
             CONFSn.KYR, the conference table, when the board numbers a
             conference 256 or more (each gets an area of its own)
  deletes    the used packet files, once the mailbag is whole (none when
             the message limit stops the run); a failed run leaves the
             packet and the mailbag as they were

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done (also when the message limit is reached); 1 cannot open
a file, 2 cannot read a file (a damaged packet, packed or not), 3 cannot
write a file, 4 out of memory, 14 no proper Name line, 19 appending to a
mailbag of FidoNet mail, 20 no archiver for a packed packet, 21 wrong number
of arguments, 23 another run in this directory, 25 not enough free disk
space.

See qwk2kyr(1).
)";

}  // namespace dov::qwk
