// The text `kyr --help` prints.
#pragma once

#include <string_view>

namespace dov::kyr {

// Holds the help text as one raw string, so its line breaks and column spacing appear just as
// typed. The text begins right after the opening bracket to avoid a blank first line, and ends
// with a line break. A closing bracket followed directly by a double quote would end the literal,
// so that pair must not occur in the text. Being inline, the constant can be included from several
// sources and stays one object. The options are parsed in parse_args, and start_up prints a short
// usage line of its own, so a changed option has to be carried through all three.
inline constexpr std::string_view usage_text =
R"(Usage: kyr [-n NODE] [DIR]
       kyr --help | --version

The Kyr mail reader: shows the mailbag of DIR (default the current
directory), made by qwk2kyr or pkt2kyr, area by area and letter by letter,
and writes replies with the kwil editor. With mailbags of several nodes
and no -n, a list asks which one. F1 in each list shows its keys.

Keys:
  areas    Enter open, L areas with letters / all, / find, > find again,
           | filter, B bulletins, W welcome and news, P pack the replies,
           I fetch a packet (qwk2kyr, appending; not into a FidoNet
           mailbag), Esc leave (asks to pack
           when replies wait); the Replies row: Enter edit, C change the
           subject or addressee, Del delete
  letters  Enter read, $ order (number, subject, from, date), L unread
           only / all, / > find, | filter, E write a new letter
  letter   Up Down PgUp PgDn Home End scroll, Space page on, + - next and
           previous, T the letter replied to, U read / unread, S save as
           text, R reply, N reply privately, E new letter, Esc back

Files (in DIR; n is the node):
  reads      MAILnIDX.KYR, BATnMAIL.KYR, AREASn.KYR, USERn.KYR,
             SUMMARYn.KYR, Config.Kyr (the quote's width)
  writes     MAILnIDX.KYR (only its read marks, whole, when an area is
             left and at the end), Response.Kyr and the reply texts N.MSG,
             $$ACTIVE.KYR while it runs (so the converters it starts run
             in reader mode), removed at every way out
  runs       kwil, kyr2rep (kyr2pkt for a FidoNet mailbag) and qwk2kyr
             from its own directory

Environment:
  DOV_ROWS     screen rows, 25 to 66 (default: the terminal's height)
  DOV_VIDEO    a file the screen is loaded from and saved to
  DOV_KEYS     a key script read instead of the keyboard; kwil, started
               from the reader, takes its keys from the same script
  DOV_TICK_MS  length of a clock tick in ms (default 1000/18.2)

Exit status: 0 done; 1 no mailbag (the index cannot be read), 2 wrong
arguments or no terminal, 3 $$ACTIVE.KYR cannot be made, 124 the key
script ran out.

See kyr(1).
)";

}  // namespace dov::kyr
