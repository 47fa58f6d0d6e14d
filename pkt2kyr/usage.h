// The text `pkt2kyr --help` prints.
#pragma once

#include <string_view>

namespace dov::pkt2kyr {

// Holds the whole help page as one raw string, so line breaks, blanks and backslashes come out
// just as typed. The text starts right after the opening parenthesis and ends with a line break,
// so it has no empty first line and closes its last one. A closing parenthesis directly followed
// by a double quote would end the literal early. The page repeats facts kept elsewhere, such as
// the *.Pkt default, the message limit of 65535 and the error numbers used as exit statuses, and
// nothing ties them together at compile time: a change there must be made here by hand.
inline constexpr std::string_view usage_text =
R"(Usage: pkt2kyr SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       pkt2kyr --help | --version

Converts FidoNet type-2 packets (2+ headers read too) from your uplink
into the Kyr mailbag of node NODE in the current directory. SOURCE is the
packets' directory and wildcard (DIR/*.Pkt, as the dov menu passes it);
every matching packet goes in, in name order. APPEND 1 adds to the
mailbag there, READ 1 marks the messages read, LIMIT stops after that many
messages (65535: none), ATTRIBUTE is the screen colour to leave behind.
With any other count of arguments it runs only when $$Active.Kyr lies in
the current directory (started by the mail reader), on *.Pkt there.

Netmail goes to area 0 (NETMAIL), echomail to the area of its AREA: tag:
the Area lines of Config.Kyr first, then free areas in order of first
appearance (past 255 tags, area 0). Kludge, SEEN-BY and PATH lines are
left out of the text.

Config.Kyr (the first found in the current directory, $XDG_CONFIG_HOME/dov
(~/.config/dov), /etc/dov, then beside the program):
  Name Jane Doe             your name: mail to it counts as to you
  Address 2:280/100.5       your address (required)
  Pointnet 30027            your uplink's point net (a point's 3-D address)
  Boss 2:280/100            your uplink (default: the packets' origin)
  Area FIDO.TEST Test echo  the n-th Area line fixes echo area n
  DOV_EchoStat ECHO.LOG     a line per message converted into this file

Files:
  reads      the packets; Config.Kyr
  writes     USERn.KYR, AREASn.KYR, ACCESSn.KYR, BAG_ID.KYR, BATnMAIL.KYR,
             MAILnIDX.KYR, SUMMARYn.KYR, FIDOn.KYR (the senders' addresses
             and MSGIDs, and the area tags, for kyr2pkt), the echo log
  deletes    the packets converted, once the mailbag is on the disk
All files are written aside and put in place together; a failed run
leaves the packets and the mailbag as they were.

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done, also when LIMIT stopped the run (the packet where it
stopped is kept; its messages before the limit are in the mailbag and come
again when it is converted); 1 cannot open a file or no packet matches; 2 a
packet is truncated or damaged; 3 cannot write; 4 not enough memory; 7 a
packed message is not of type 2; 8 a packet not addressed to you; 14 no
Name line; 15 no proper Address (or a malformed Boss) line; 16 no proper
Pointnet line where a packet needs it; 17 a malformed Area line; 18 a
packet not of version 2; 19 appending to a mailbag of QWK mail; 21 wrong
number of arguments; 23 another run holds the directory; 25 not enough disk
space.

See pkt2kyr(1).
)";

}  // namespace dov::pkt2kyr
