#!/usr/bin/env python3
"""Writes the project's own sample QWK packet into examples/sample-packet/.

The packet is a complete, unpacked QWK mail packet of the imaginary board
"Dov Sample Board" (identifier DOVBBS) for the user Jane Doe:

  CONTROL.DAT    board, sysop, user and conference list (conference 300
                 included), the welcome, news and goodbye file names
  MESSAGES.DAT   the producer block, then messages to the user and to
                 others in several conferences, every status character,
                 thread references, long lines, an origin line
  WELCOME        an ANSI screen (colours, cursor moves, save and restore)
  NEWS           plain news text
  GOODBYE        the board's goodbye screen
  BLT-1, BLT-2   two bulletins
  *.NDX          the message indexes a mail door puts beside them

Run it from anywhere: python3 examples/make_sample_packet.py
The output is committed; run the script again after changing it.
"""

import math
import os
import struct
import sys

HEADER_SIZE = 128
QWK_LINE_END = b"\xe3"
ACTIVE = 0xE1
ESC = b"\x1b["
CRLF = b"\r\n"
DOS_EOF = b"\x1a"

BOARD_NAME = "Dov Sample Board"
CITY = "Springfield, USA"
PHONE = "555-1212"
SYSOP = "Sam Sysop"
BOARD_ID = "DOVBBS"
USER = "Jane Doe"

# Conference number and name; 300 is beyond the mailbag's 256 areas.
CONFERENCES = [
    (0, "Main Board"),
    (1, "General Chat"),
    (2, "Programming"),
    (7, "Sysop Corner"),
    (300, "Big Network Echo"),
]


def field(text, width):
    """A QWK text field: cut to width, padded with spaces."""
    data = text.encode("cp437") if isinstance(text, str) else text
    return data[:width].ljust(width, b" ")


def body_bytes(lines):
    """Message text: every line ended by 0xE3."""
    return b"".join(
        (line.encode("cp437") if isinstance(line, str) else line) + QWK_LINE_END
        for line in lines
    )


def header_block(msg, blocks, logical_number):
    """The 128-byte message header block."""
    reference = "" if msg["ref"] is None else str(msg["ref"])
    block = b"".join([
        msg["status"].encode("cp437"),          # 0: status
        field(str(msg["number"]), 7),           # 1: message number
        field(msg["date"], 8),                  # 8: MM-DD-YY
        field(msg["time"], 5),                  # 16: HH:MM
        field(msg["to"], 25),                   # 21: addressee
        field(msg["from"], 25),                 # 46: sender
        field(msg["subject"], 25),              # 71: subject
        field("", 12),                          # 96: password
        field(reference, 8),                    # 108: reference
        field(str(blocks), 6),                  # 116: block count
        bytes([ACTIVE]),                        # 122: active flag
        struct.pack("<H", msg["conference"]),   # 123: conference
        struct.pack("<H", logical_number),      # 125: logical number
        b" ",                                   # 127: network tag
    ])
    assert len(block) == HEADER_SIZE
    return block


def msbin(value):
    """A positive whole number as a 4-byte Microsoft binary float."""
    mantissa, exponent = math.frexp(value)  # value = mantissa * 2**exponent
    bits = int(mantissa * (1 << 24))         # top bit is the hidden one
    return struct.pack("<I", bits & 0x7FFFFF)[:3] + bytes([exponent + 128])


MESSAGES = [
    dict(status=" ", number=101, date="12-18-26", time="09:15", to="JANE DOE",
         frm=SYSOP, subject="Welcome aboard", conference=0, ref=None,
         body=[
             "Hello Jane,",
             "",
             "Welcome to the Dov Sample Board. Your offline mail will arrive in",
             "packets like this one; answer in your reader and send the replies",
             "back with your next call.",
             "",
             "Sam",
         ]),
    dict(status="-", number=102, date="12-18-26", time="10:02", to="All",
         frm="Bob Baker", subject="Anyone for a picnic?", conference=1, ref=0,
         body=[
             "The weather looks fine for Saturday. Who is coming to the park?",
             "Bring something to eat and something to sit on.",
             "",
             "---",
             " * Origin: Dov Sample Board, Springfield (1:234/567)",
         ]),
    dict(status="*", number=103, date="12-18-26", time="11:47", to="jane doe",
         frm="Bob Baker", subject="Re: Anyone for a picnic?", conference=1, ref=102,
         body=[
             "Jane, you said you might come. I will keep a place for you.",
             " BB> The weather looks fine for Saturday.",
             "It still does!",
         ]),
    dict(status="+", number=104, date="12-19-26", time="08:30", to="Jane Doe",
         frm=SYSOP, subject="Your upload", conference=7, ref=None,
         body=[
             "Jane, your upload arrived safely and is now in the file area.",
             "Thank you for it.",
         ]),
    dict(status=" ", number=205, date="12-19-26", time="14:05", to="All",
         frm="Carol Coder", subject="Line wrapping in readers", conference=2, ref=0,
         body=[
             "Some editors never end a paragraph until the writer presses Enter, so a "
             "whole paragraph arrives as one long line of text that the reader has to "
             "break into lines of less than eighty characters at the blanks between words.",
             "",
             "A_path_like_this_one_has_no_blank_at_all_and_is_far_longer_than_eighty_characters_in_all.",
             "   Indented text keeps its blanks at the front.   ",
             "",
             "---",
             " * Origin: The Compiler Corner BBS, a board with a long origin line here (1:2/3)",
         ]),
    dict(status="-", number=206, date="12-19-26", time="16:40", to="Carol Coder",
         frm="Dave Debugger", subject="Re: Line wrapping in readers", conference=2, ref=205,
         body=[
             "CC> Some editors never end a paragraph until the writer presses Enter",
             "",
             "Mine does the same. The reader breaks such lines well, though.",
         ]),
    dict(status="~", number=207, date="12-20-26", time="07:55", to=SYSOP,
         frm="Ed Echo", subject="Comment to the sysop", conference=0, ref=None,
         body=["Sam, could you add the weather echo? Thanks, Ed."]),
    dict(status="`", number=208, date="12-20-26", time="08:10", to=SYSOP,
         frm="Fay Files", subject="Comment, already read", conference=0, ref=None,
         body=["The new file list is out of date."]),
    dict(status="%", number=3001, date="12-20-26", time="12:00", to="All",
         frm="Gus Global", subject="Network news", conference=300, ref=None,
         body=[
             "This echo is carried in conference 300, which a mailbag of 256 areas",
             "cannot hold under its own number.",
         ]),
    dict(status="!", number=3002, date="12-20-26", time="12:30", to="JANE DOE",
         frm="Gus Global", subject="Re: Network news", conference=300, ref=3001,
         body=["Jane, this one is for you, in the big echo.",
               b"Box drawing survives: \xc9\xcd\xcd\xbb and an umlaut: \x94."]),
    dict(status=" ", number=209, date="12-20-26", time="18:20", to="All",
         frm="Bob Baker", subject="Picnic report", conference=1, ref=103,
         body=["Photographs from the picnic, in words:"] +
              ["Line %d of a long report that takes several blocks of the packet." % i
               for i in range(1, 13)]),
]


def control_dat():
    lines = [
        BOARD_NAME,
        CITY,
        PHONE,
        SYSOP + ", Sysop",
        "4711," + BOARD_ID,
        "12-20-26,19:30:00",
        USER,
        "",
        "0",
        str(len(MESSAGES)),
        str(len(CONFERENCES) - 1),
    ]
    for number, name in CONFERENCES:
        lines += [str(number), name]
    lines += ["WELCOME", "NEWS", "GOODBYE"]
    return b"".join(line.encode("cp437") + CRLF for line in lines)


def messages_dat():
    """MESSAGES.DAT and the index records (file name -> bytes)."""
    data = bytearray(field("Produced by the Dov sample packet generator", HEADER_SIZE))
    indexes = {}
    for logical, msg in enumerate(MESSAGES, start=1):
        text = body_bytes(msg["body"])
        text_blocks = (len(text) + HEADER_SIZE - 1) // HEADER_SIZE
        text = text.ljust(text_blocks * HEADER_SIZE, b" ")
        # The index gives the block number of the header, counted from 1.
        block_number = len(data) // HEADER_SIZE + 1
        record = msbin(block_number) + bytes([msg["conference"] & 0xFF])
        indexes.setdefault("%03d.NDX" % msg["conference"], bytearray()).extend(record)
        if msg["to"].upper() == USER.upper():
            indexes.setdefault("PERSONAL.NDX", bytearray()).extend(record)
        msg = dict(msg, **{"from": msg["frm"]})
        data += header_block(msg, 1 + text_blocks, logical)
        data += text
    return bytes(data), indexes


def welcome():
    t = bytearray()
    t += ESC + b"2J" + ESC + b"H"
    t += ESC + b"1;33;44m" + b"\xc9" + b"\xcd" * 58 + b"\xbb" + ESC + b"0m" + CRLF
    t += ESC + b"1;33;44m\xba" + ESC + b"1;37m" + b"   Welcome to the Dov Sample Board, Springfield, USA   " \
        + ESC + b"33m   \xba" + ESC + b"0m" + CRLF
    t += ESC + b"1;33;44m" + b"\xc8" + b"\xcd" * 58 + b"\xbc" + ESC + b"0m" + CRLF
    t += CRLF
    t += ESC + b"5;5H" + ESC + b"32m" + b"Sysop:" + ESC + b"5;20H" + ESC + b"1;32m" + b"Sam Sysop" + ESC + b"0m"
    t += ESC + b"6;5H" + ESC + b"32m" + b"Node:" + ESC + b"6;20H" + ESC + b"1;32m" + b"1:234/567" + ESC + b"0m"
    t += ESC + b"s" + ESC + b"8;5H" + b"Calls today: 42" + ESC + b"u"
    t += ESC + b"3B" + ESC + b"60D" + b"Open day and night, " + ESC + b"5C" + b"all year."
    t += CRLF + CRLF
    t += ESC + b"1;31m" + b"Please keep your replies friendly." + ESC + b"0m" + ESC + b"K" + CRLF
    t += DOS_EOF
    return bytes(t)


def news():
    lines = [
        "Board news, December 2026",
        "",
        " * The file area has a new section for offline mail readers.",
        " * Conference 300 carries the big network echo.",
        " * The board will be down on New Year's Eve from 23:00 to 01:00.",
    ]
    return b"".join(line.encode("cp437") + CRLF for line in lines)


def goodbye():
    return ESC + b"2J" + ESC + b"1;36m" + b"Thank you for calling the Dov Sample Board!" + ESC + b"0m" + CRLF


def bulletin_1():
    lines = [
        "Bulletin 1: board rules",
        "",
        "1. Be kind to other callers.",
        "2. Keep messages in the right conference.",
        "3. No more than one hour a day, please.",
    ]
    return b"".join(line.encode("cp437") + CRLF for line in lines)


def bulletin_2():
    t = bytearray()
    t += ESC + b"2J" + ESC + b"1;35m" + b"Bulletin 2: calling hours" + ESC + b"0m" + CRLF + CRLF
    for day, hours in [("Monday to Friday", "18:00 - 06:00"), ("Saturday", "all day"),
                       ("Sunday", "all day")]:
        # The hours start at column 22, reached by moving the cursor right.
        t += b"  " + ESC + b"36m" + day.encode("cp437") + ESC + b"0m"
        t += ESC + str(20 - len(day)).encode() + b"C" + hours.encode("cp437") + CRLF
    t += CRLF + b"Times are local." + CRLF
    return bytes(t)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.join(here, "sample-packet")
    os.makedirs(out_dir, exist_ok=True)
    for name in os.listdir(out_dir):
        os.remove(os.path.join(out_dir, name))
    messages, indexes = messages_dat()
    files = {
        "CONTROL.DAT": control_dat(),
        "MESSAGES.DAT": messages,
        "WELCOME": welcome(),
        "NEWS": news(),
        "GOODBYE": goodbye(),
        "BLT-1": bulletin_1(),
        "BLT-2": bulletin_2(),
    }
    files.update({name: bytes(data) for name, data in indexes.items()})
    for name, data in sorted(files.items()):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    print("wrote %d files into %s" % (len(files), out_dir), file=sys.stderr)


if __name__ == "__main__":
    main()
