// The text `unpost --help` prints.
#pragma once

#include <string_view>

namespace dov::unpost {

// Printed as it stands: in a raw string, line breaks, quotes and "$$" need no escapes, but a
// closing parenthesis directly followed by a double quote would end the text early. It begins
// right behind the opening parenthesis so that the output has no blank first line. The limit of
// 99, the widths and the exit codes are written out by hand and do not follow the code, so a
// change to highest_reply_number or to an error number must be repeated here. Being inline, the
// constant can be included from several source files and still be one object.
inline constexpr std::string_view usage_text =
R"(Usage: unpost SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       unpost --help | --version

Turns QWK reply packets back into the mail reader's reply files, so that
what was packed can be taken back, edited and sent again. SOURCE names a
packet or a DOS pattern of packets (a name without an extension gets
.REP; the dov menu passes "*", every packet in the current directory).
Each packet is unpacked with the unpack program of Config.Kyr into a
private directory, removed again afterwards; the packets are kept. Every
reply becomes a record added to Response.Kyr and a reply text N.MSG in
the current directory, its lines joined again as they were before the
packing (at the width Config.Kyr sets: 77, or 72 with DOV_Qwk72), so that
kyr2rep packs them into the same bytes, each in the area that the
conference table of node NODE (ConfsN.Kyr) gives its conference. A reply
another reader packed comes back line for line, without its tear line. Numbers
go on after the highest one in use in Response.Kyr and among the reply
texts, up to 99. As kyr2rep adds to a packet it finds in its bundle
directory, move the old packet away before packing again, or its replies
are sent twice. SORT,
APPEND, READ and LIMIT are the menu's other arguments, ignored here;
ATTRIBUTE is the screen colour to leave behind. With any other count of
arguments it runs only when $$Active.Kyr lies in the current directory,
on every packet there.

Files:
  reads      the packets; Config.Kyr, the first found in the current
             directory, $XDG_CONFIG_HOME/dov (~/.config/dov), /etc/dov, then
             beside the program; Response.Kyr, ConfsN.Kyr and the names of the
             reply texts
  writes     Response.Kyr (extended) and N.MSG, all or nothing

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)
  PATH         where the unpack program (or unzip, arj, lha, zoo) is found

Exit status: 0 done; 1 no packet, or a file that cannot be opened, 2
Response.Kyr cannot be read or holds a broken record, or ConfsN.Kyr is
damaged, 3 a file cannot be written (also: the numbers would pass 99, the
detail names the first reply text past it), 4 out of memory, 9 a reply's
conference has no area in ConfsN.Kyr, 20 the unpack program is missing or
cannot be started, 21 wrong number of arguments, 23 another run holds the
directory, 24 a packet the archiver fails on or that holds no whole reply
message file.

See unpost(1).
)";

}  // namespace dov::unpost
