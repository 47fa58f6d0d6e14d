// The text `kyr2pkt --help` prints.
#pragma once

#include <string_view>

namespace dov::kyr2pkt {

// Printed as it stands, so line breaks and columns here are those on the screen; a closing bracket
// directly followed by a double quote would end the raw string early. "^A" in the text means the
// single byte 0x01 that opens a kludge line. Several facts are repeated from the code and must
// change together with it: the limit of 255 records is max_replies, the order of Name, Boss and
// Origin against their defaults is that of read_configuration, and the exit statuses are those the
// steps of the run hand to fatal_error, such as 9 from match_replies.
inline constexpr std::string_view usage_text =
R"(Usage: kyr2pkt SOURCE NODE SORT APPEND READ ATTRIBUTE LIMIT
       kyr2pkt --help | --version

Packs the Kyr reader's replies to a mailbag that pkt2kyr made into one
FidoNet type-2 packet (2+ header) to your uplink, named by 8 hexadecimal
digits no packet of that directory has, with the extension .PKT, in the
BundlePath of Config.Kyr or the current directory. SOURCE is the mailbag
(BATnMAIL.KYR, as the dov menu passes it): the reply files are read from
its directory. NODE is the mailbag's node, ATTRIBUTE the screen colour to
leave behind; SORT, APPEND, READ and LIMIT are not used. With any other
count of arguments it runs only when $$Active.Kyr lies in the current
directory (started by the mail reader), on node 1 there.

Echomail replies carry AREA:, ^AMSGID (your address and a serial),
^AREPLY (the MSGID of the message answered), the tear line and the
origin line with your address; netmail replies (area 0) go to the
sender's address, with ^AINTL, ^AFMPT/^ATOPT, ^AMSGID and ^AREPLY, marked
private. Each line of a reply text becomes one line of the message.

Config.Kyr (the first found in the current directory, $XDG_CONFIG_HOME/dov
(~/.config/dov), /etc/dov, then beside the program):
  Address 2:280/100.5       your address (required)
  Name Jane Doe             your name (default: the user file's)
  Boss 2:280/100            your uplink (default: the mailbag's)
  Origin Jane's point       the origin text (Origin.Kyr comes first)
  BundlePath /home/me/out   where the packet goes

Files:
  reads      USERn.KYR, BATnMAIL.KYR (its third line must name PKT2KYR),
             FIDOn.KYR, Response.Kyr, the reply texts N.MSG, Origin.Kyr
  writes     the packet, whole: written aside and put in place
  deletes    Response.Kyr and the packed reply texts, once the packet is
             on the disk; a failed run leaves them as they were

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done; 1 cannot open a file, or no reply text; 2 cannot
read one (also a Response.Kyr without a whole record, or with more than
255); 3 cannot write the packet; 4 out of memory; 9 a reply's area is not
in FIDOn.KYR; 15 no proper Address (or a malformed Boss) line; 16 a
malformed Pointnet line; 19 the mailbag is not one of pkt2kyr's (a QWK one
is answered by kyr2rep); 21 wrong number of arguments; 23 another run
holds the directory; 25 not enough disk space.

See kyr2pkt(1).
)";

}  // namespace dov::kyr2pkt
