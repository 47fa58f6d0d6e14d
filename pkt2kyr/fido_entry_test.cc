/*
 * Pins down area numbering, the facts taken from text lines, the choice of sender address and the
 * layout of entry lines. Each test builds its own map, facts or output string, so the tests can
 * run in any order. Inside a test the steps do build on each other: numbers handed out early or
 * facts set early decide what later lines expect. Layout is compared to the character, blanks and
 * line ends included.
 */
#include "pkt2kyr/fido_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace dov::pkt2kyr {
namespace {

TEST(AreaMap, FixedAreasFirstThenFreeNumbersInOrder) {
  area_map m;
  // Fixing 2 and leaving 1 free makes the later lookups show both rules: the first new tag gets 1,
  // and the next one skips 2 and gets 3.
  EXPECT_TRUE(m.fix(2, "FIDO.TEST", "Test echo"));
  EXPECT_FALSE(m.fix(2, "OTHER", ""));      // number taken
  EXPECT_FALSE(m.fix(3, "fido.test", ""));  // tag taken, case ignored
  EXPECT_EQ(m.area_of("fido.TEST"), 2u);
  EXPECT_EQ(m.area_of("NEW.ONE"), 1u);
  EXPECT_EQ(m.area_of("new.two"), 3u);
  EXPECT_EQ(m.name(3), "NEW.TWO");
  EXPECT_EQ(m.name(2), "Test echo");
  EXPECT_EQ(m.name(0), "NETMAIL");
  // With 1 to 3 in use, these tags fill 4 to 255, so the next new tag gets 0 while a known one is
  // still found.
  for (unsigned i = 4; i < area_count; ++i) EXPECT_EQ(m.area_of("T" + std::to_string(i)), i);
  EXPECT_EQ(m.area_of("ONE.TOO.MANY"), 0u);
  EXPECT_EQ(m.area_of("NEW.ONE"), 1u);
}

TEST(FidoEntry, NotesKludgesAndKeepsText) {
  message_facts f;
  EXPECT_FALSE(note_line("AREA:FIDO.TEST", true, f));
  EXPECT_FALSE(note_line("\x01MSGID: 2:200/100.3 1234abcd", false, f));
  EXPECT_FALSE(note_line("\x01INTL 2:200/207 1:10/20", false, f));
  // The literal is split because F is a hexadecimal digit: written in one piece, the escape would
  // swallow it.
  EXPECT_FALSE(note_line("\x01" "FMPT 7", false, f));
  EXPECT_FALSE(note_line("SEEN-BY: 200/100", false, f));
  // A kludge that note_line has no use for is hidden all the same.
  EXPECT_FALSE(note_line("\x01PATH: 200/100", false, f));
  // The same prefix that named the area on the first line is ordinary text here, and the tag
  // already noted must survive it.
  EXPECT_TRUE(note_line("AREA:not the first line", false, f));
  EXPECT_TRUE(note_line(" * Origin: Board (2:200/100)", false, f));
  EXPECT_EQ(f.area_tag, "FIDO.TEST");
  EXPECT_EQ(f.msgid, "2:200/100.3 1234abcd");
  EXPECT_EQ(f.msgid_address, (fido::address{2, 200, 100, 3}));
  EXPECT_EQ(f.intl_orig, (fido::address{1, 10, 20, 0}));
  EXPECT_EQ(f.fmpt, 7);
  EXPECT_EQ(f.origin_address, (fido::address{2, 200, 100, 0}));
}

TEST(FidoEntry, SenderAddressByKind) {
  fido::message_view h;
  h.orig_net = 5;
  h.orig_node = 6;
  fido::packet_header p;
  p.orig = {3, 1, 1, 0};
  message_facts net;
  // With no facts at all, the zone comes from the packet and net and node from the message head.
  EXPECT_EQ(sender_address(net, h, p), (fido::address{3, 5, 6, 0}));
  net.fmpt = 2;
  net.msgid_address = fido::address{4, 4, 4, 0};
  // FMPT is already 2 here, yet the MSGID address keeps its own point 0; only the INTL address
  // below takes the 2.
  EXPECT_EQ(sender_address(net, h, p), (fido::address{4, 4, 4, 0}));
  net.intl_orig = fido::address{1, 10, 20, 0};
  EXPECT_EQ(sender_address(net, h, p), (fido::address{1, 10, 20, 2}));
  message_facts echo;
  echo.area_tag = "X";
  // A non-empty area tag alone switches to the echomail rules: the head's 5/6 is no longer used.
  EXPECT_EQ(sender_address(echo, h, p), p.orig);
  echo.msgid_address = fido::address{4, 4, 4, 0};
  EXPECT_EQ(sender_address(echo, h, p), (fido::address{4, 4, 4, 0}));
  echo.origin_address = fido::address{2, 2, 2, 2};
  EXPECT_EQ(sender_address(echo, h, p), (fido::address{2, 2, 2, 2}));
}

TEST(FidoEntry, FromFieldAndDates) {
  const auto from_field = [](std::string_view name, const fido::address& a) {
    // The leading "x" proves that the 25 characters are counted from where the field starts and
    // not from the start of the string.
    std::string out = "x";
    put_from_field(out, name, a);
    return out.substr(1);
  };
  EXPECT_EQ(from_field("Jane Doe", {2, 200, 100, 0}), "Jane Doe (2:200/100)");
  EXPECT_EQ(from_field("Jane Doe-Smit", {2, 200, 100, 0}), "Jane Doe-Smit (2:200/100)");  // 25
  EXPECT_EQ(from_field("Jane Doe-Smith", {2, 200, 100, 0}), "Jane Doe-Smith");
  EXPECT_EQ(from_field("Jane Doe-Smithson", {2, 200, 100, 0}), "Jane Doe-Smithson");
  const struct {
    const char* packed;
    const char* shown;
  } dates[] = {
      {"21 Dec 26  03:20:00", "21 Dec 26  03:20:00"},
      {"Mon  5 Jan 91 14:07", "05 Jan 91  14:07:00"},
      {"Tue 15 Jan 91 04:07", "15 Jan 91  04:07:00"},
      {"short", "short              "},
      {"", "                   "},
  };
  // The last two rows show short and empty dates padded to 19 characters; the packed text is
  // printed to tell which row failed.
  for (const auto& d : dates) EXPECT_EQ(date_text(d.packed), d.shown) << d.packed;
}

TEST(FidoEntry, HeadLinesKeepTheirColumns) {
  fido::message_view h;
  h.to = "John Smith";
  h.subject = "A subject longer than twenty-five characters";
  h.attribute = fido::attribute::is_private;
  std::string out;
  put_entry_head(out, 12, h, "Jane Doe (2:200/100)", "21 Dec 26  03:20:00", "NETMAIL", 0);
  EXPECT_EQ(out,
            "      To:  John Smith                 Message #:  12     \r\n"
            "    From:  Jane Doe (2:200/100)       Submitted:  21 Dec 26  03:20:00\r\n"
            " Subject:  A subject longer than twe     Status:  Private\r\n"
            "Received:  No                             Group:  NETMAIL (0)\r\n"
            "\r\n");
}

TEST(FidoEntry, WrapsParagraphsAtBlanks) {
  std::string out;
  put_wrapped(out, "");
  EXPECT_EQ(out, "\r\n");
  // The blanks are at 70 and 91. Only the first lies within the width, so the line breaks after 70
  // letters, and the remaining 22 characters fit on one line.
  const std::string words = std::string(70, 'a') + " " + std::string(20, 'b') + " c";
  out.clear();
  put_wrapped(out, words);
  EXPECT_EQ(out, std::string(70, 'a') + "\r\n" + std::string(20, 'b') + " c\r\n");
  out.clear();
  put_wrapped(out, std::string(200, 'x'));
  EXPECT_EQ(out, std::string(79, 'x') + "\r\n" + std::string(79, 'x') + "\r\n" + std::string(42, 'x') + "\r\n");
}

TEST(FidoEntry, HeaderLineNamesTheUplink) {
  // The blank after the address in the expected start comes from padding the address to its 50
  // columns, which also brings the line to 79.
  const std::string line = pkt2kyr_header_line(board_id, {2, 200, 100, 0});
  EXPECT_EQ(line.size(), 79u);
  EXPECT_TRUE(line.starts_with("=   PKT2KYR * FIDONET  * 2:200/100 "));
  EXPECT_TRUE(line.ends_with("   ="));
  EXPECT_EQ(pkt2kyr_banner_line().size(), 79u);
}

}  // namespace
}  // namespace dov::pkt2kyr
