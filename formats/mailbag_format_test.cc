/*
 * Checks the text and bytes of mailbag files against literals, so a moved column or changed pad
 * fails a test. Writers are compared with whole expected strings; the index record and entry head
 * also make a round trip from writer to parser. The refusal tables start from input shaped like a
 * good header or head and spoil it, and each row's name is printed when it fails. The head tests
 * share first_four, which cuts written text into the lines the parser takes.
 */
#include "formats/mailbag_format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/reply_fixture.h"

namespace dov::mailbag {
namespace {

TEST(MailbagFormat, BulletinDates) {
  EXPECT_EQ(bulletin_date_text({1991, 3, 5, 9, 5, 0}), "05 Mar 91  09:05:00");
  EXPECT_EQ(bulletin_date_text({2026, 12, 20, 14, 30, 59}), "20 Dec 26  14:30:00");
  EXPECT_EQ(bulletin_date_text({2000, 1, 1, 0, 0, 0}), "01 Jan 00  00:00:00");
  EXPECT_EQ(bulletin_date_text({2000, 0, 1, 0, 0, 0}), "01 ??? 00  00:00:00");
}

// The caller gives no status, received mark or group number: a bulletin head is written as
// Private, Yes and (0).
TEST(MailbagFormat, BulletinHead) {
  std::string text;
  put_bulletin_head(text, "JANE DOE", 12, "Sam Sysop", "05 Mar 91  09:05:00", "BLT-1", "Main");
  EXPECT_EQ(text,
            "      To:  JANE DOE                   Message #:  12     \r\n"
            "    From:  Sam Sysop                  Submitted:  05 Mar 91  09:05:00\r\n"
            " Subject:  BLT-1                         Status:  Private\r\n"
            "Received:  Yes                            Group:  Main (0)\r\n\r\n");
}

// Both sides are 25-character fields. Letter case is ignored and a zero byte ends the name, so the
// x's after it do not count; a further dot or letter does.
TEST(MailbagFormat, AddressedToTheUser) {
  const std::string user = "JANE DOE                 ";
  EXPECT_TRUE(addressed_to_user("Jane Doe                 ", user));
  EXPECT_TRUE(addressed_to_user("jane doe                 ", user));
  EXPECT_TRUE(addressed_to_user(std::string("JANE DOE\0xxxxxxxxxxxxxxxx", 25), user));
  EXPECT_FALSE(addressed_to_user("JANE DOE.                ", user));
  EXPECT_FALSE(addressed_to_user("JANE DOES                ", user));
}

TEST(MailbagFormat, SummaryAndEchoLines) {
  std::string text = "keep\r";
  put_summary_line(text, 7, "General", "Bob", "a\rb\nc\x1a");
  // Starring begins at offset 5, just past the five bytes of "keep\r", so that CR survives while
  // the CR, LF and 0x1A in the subject become stars.
  star_from(text, 5);
  EXPECT_EQ(text, "keep\r7     General    From: Bob                    Subj: a*b*c*                   ");
  text.clear();
  // The date is cut to its nine-character day part, and a shorter one is set to the right: "short"
  // gets four blanks before it.
  put_echo_line(text, "Main Board", "05 Mar 91  09:05:00", "To", "From", "Subj");
  EXPECT_EQ(text, "Main Board      05 Mar 91 " + std::string("To") + std::string(23, ' ') + " From" +
                      std::string(21, ' ') + " Subj" + std::string(21, ' ') + " ");
  text.clear();
  put_echo_line(text, "A", "short", "", "", "");
  EXPECT_EQ(text.substr(0, 26), "A                   short ");
}

// The first line is 80 characters, the next two 79. In the third, the identifier is padded to 8
// and the 19-character text to 50.
TEST(MailbagFormat, FileHeaderShape) {
  const auto h = file_header_lines("MYBBS", "My Board * 555-1212");
  EXPECT_EQ(h[0].size(), 80u);
  EXPECT_EQ(h[1].size(), 79u);
  EXPECT_EQ(h[1].substr(0, 10), "=   DOV v1");
  EXPECT_EQ(h[1].substr(76), "  =");
  EXPECT_EQ(h[2], "=   QWK2KYR * MYBBS    * My Board * 555-1212" + std::string(31, ' ') + "   =");
  EXPECT_EQ(h[2].size(), 79u);
  EXPECT_EQ(h[3], "=-=-=-=-=-=-=");
}

// Fields are packed low byte first with no gaps: four of two bytes and one of four make 12. The
// explicit length keeps the zero bytes in the expected string.
TEST(MailbagFormat, IndexRecord) {
  const auto b = encode_index({0x1234, 44, 0x4001, 101, 0x01020304});
  EXPECT_EQ(std::string(b.begin(), b.end()), std::string("\x34\x12\x2c\x00\x01\x40\x65\x00\x04\x03\x02\x01", 12));
}

// Uses a negative offset and a full 16-bit first field to show that sign and range survive. An
// empty file is a valid list of no records.
TEST(MailbagFormat, IndexRecordReadBack) {
  const index_record r{0xFFFF, 300, index_record_layout::to_user | index_record_layout::already_read, 7, -2};
  const auto b = encode_index(r);
  const std::string bytes(b.begin(), b.end());
  EXPECT_EQ(decode_index(bytes), r);
  EXPECT_FALSE(decode_index(bytes.substr(0, 11)));

  const auto file = decode_index_file(bytes + bytes);
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, (std::vector<index_record>{r, r}));
  EXPECT_EQ(decode_index_file("")->size(), 0u);
  EXPECT_FALSE(decode_index_file(bytes + "x"));  // not whole records
}

// The views returned point into `keep`, so they last only until the next call clears it. The text
// must hold four CR LF line ends, because the loop counts lines and does not test for a failed
// find.
std::array<std::string_view, 4> first_four(const std::string& text, std::vector<std::string>& keep) {
  keep.clear();
  for (std::size_t at = 0; keep.size() < 4;) {
    const std::size_t end = text.find("\r\n", at);
    keep.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // Views are taken only after the fourth push, since a growing vector may move its strings.
  return {keep[0], keep[1], keep[2], keep[3]};
}

// What put_entry_head writes, parse_entry_head gives back.
TEST(EntryHead, ReadBackAsWritten) {
  const std::string date = "04 Jul 91  13:45:00";
  // These values fill their columns to the last character, leaving no padding to mark where a
  // field ends.
  const std::string t(25, 't'), f(25, 'f'), u(25, 's'), a(23, 'a');
  const struct {
    const char* name;
    entry_head head;
  } cases[] = {
      {"public, unread", {"All", "Bob", "Hello", date, 42, 0, false, false, "General", 1}},
      {"private, read, thread", {"Jane Doe", "Sam", "Re: x", date, 7, 1234, true, true, "Main", 0}},
      {"full fields", {t, f, u, date, 4294967295u, 4294967295u, false, true, a, 255}},
      {"empty fields", {"", "", "", date, 0, 0, false, false, "", 0}},
      {"area name with a bracket", {"A", "B", "C", date, 1, 0, false, false, "X (1)", 12}},
  };
  std::vector<std::string> keep;
  for (const auto& c : cases) {
    std::string text;
    put_entry_head(text, c.head);
    const auto h = parse_entry_head(first_four(text, keep));
    ASSERT_TRUE(h) << c.name;
    const parsed_head expected{std::string(c.head.to), std::string(c.head.from), std::string(c.head.subject),
                               date, std::string(c.head.area_name), c.head.number, c.head.reference,
                               c.head.is_private, c.head.is_read, c.head.area};
    EXPECT_EQ(*h, expected) << c.name;
  }

  // The same parser reads bulletin heads; with no thread in the text, the reference comes back as
  // 0.
  std::string bulletin;
  put_bulletin_head(bulletin, "JANE DOE", 12, "Sam Sysop", date, "BLT-1", "Main");
  const auto b = parse_entry_head(first_four(bulletin, keep));
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, (parsed_head{"JANE DOE", "Sam Sysop", "BLT-1", date, "Main", 12, 0, true, true, 0}));
}

TEST(EntryHead, RefusedLines) {
  std::string text;
  put_entry_head(text, {"All", "Bob", "Hello", "04 Jul 91  13:45:00", 42, 9, false, false, "General", 1});
  std::vector<std::string> keep;
  const auto good = first_four(text, keep);
  // The untouched head must parse first, or the refusals below would prove nothing about the
  // replaced line.
  ASSERT_TRUE(parse_entry_head(good));
  // Cuts at 50 drop the value column; the cut at 57 keeps the seven-character message number and
  // leaves the thread mark unfinished.
  const struct {
    const char* name;
    std::size_t line;
    std::string replacement;
  } cases[] = {
      {"no To label", 0, "x" + std::string(good[0].substr(1))},
      {"no number", 0, std::string(good[0].substr(0, 50))},
      {"thread without its number", 0, std::string(good[0].substr(0, 57)) + " <Thread"},
      {"short From line", 1, "    From:  Bob"},
      {"unknown status", 2, std::string(good[2].substr(0, 50)) + "Secret"},
      {"unknown received", 3, "Received:  Maybe" + std::string(good[3].substr(16))},
      {"no group number", 3, std::string(good[3].substr(0, 50)) + "General"},
      {"group number not closed", 3, std::string(good[3].substr(0, 50)) + "General (1"},
      {"group number with junk", 3, std::string(good[3].substr(0, 50)) + "General (1x)"},
      {"empty", 1, ""},
  };
  for (const auto& c : cases) {
    auto lines = good;
    lines[c.line] = c.replacement;
    EXPECT_FALSE(parse_entry_head(lines)) << c.name;
  }
}

TEST(MailbagHeader, BoardIdentifierAndText) {
  const auto board = parse_mailbag_header(fixture::mailbag_file("MYBOARD", "The board of many things and more"));
  ASSERT_TRUE(board);
  EXPECT_EQ(board->board_id, "MYBOARD");
  EXPECT_EQ(board->board_text, "The board of many things");  // 25 characters, trimmed
}

// Only the identifier is cut, from ten letters to eight. The closing = stays in the text here,
// whereas parse_bag_header in the reader strips it.
TEST(MailbagHeader, SecondFieldCutToEight) {
  const std::string bag = "1\r\n2\r\n=   QWK2KYR * ABCDEFGHIJ * text   =\r\n";
  const auto board = parse_mailbag_header(bag);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->board_id, "ABCDEFGH");
  EXPECT_EQ(board->board_text, "text   =");
}

TEST(MailbagHeader, RefusedHeaders) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"two lines only", "=-=-\r\n=   banner\r\n"},
      {"other origin", "1\r\n2\r\n=   PKT2KYR * MYBBS * x   =\r\n"},
      {"tag in other case", "1\r\n2\r\n=   qwk2kyr * MYBBS * x   =\r\n"},
      {"short third line", "1\r\n2\r\n=\r\n"},
      {"two fields", "1\r\n2\r\n=   QWK2KYR * MYBBS\r\n"},
      {"empty board identifier", "1\r\n2\r\n=   QWK2KYR *          * x   =\r\n"},
      {"board identifier with a slash", "1\r\n2\r\n=   QWK2KYR * ../X * x   =\r\n"},
      {"board identifier that is a switch", "1\r\n2\r\n=   QWK2KYR * -T * x   =\r\n"},
      {"board identifier with a blank", "1\r\n2\r\n=   QWK2KYR * MY BBS * x   =\r\n"},
      {"binary", std::string("\0\xFF\r\n\x01\n\x80\x81\x82QWK2KYR*A*B\n", 21)},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(parse_mailbag_header(c.bytes)) << c.name;
}

TEST(MailbagHeader, ThirdLineReadWithEightyOneCharacterLimit) {
  // A first line of 100 characters is two lines to an 81-character buffer,
  // so the header is not on the third line.
  const std::string bag = std::string(100, '=') + "\r\n2\r\n=   QWK2KYR * MYBBS * x   =\r\n";
  // The 100 characters and their line end are read as 80 and 22, which makes "2" the third line.
  EXPECT_FALSE(parse_mailbag_header(bag));
}

TEST(BoardId, UsableNames) {
  for (const char* good : {"MYBBS", "AB", "X", "BBS_1", "Q-NET"}) EXPECT_TRUE(board_id_usable(good)) << good;
  // A dash is refused only in front, as Q-NET above is usable.
  for (const char* bad : {"", "-X", ".HID", "A/B", "A\\B", "A:B", "A*", "A?", "A B", "A\tB", "A|B"}) {
    EXPECT_FALSE(board_id_usable(bad)) << bad;
  }
}

TEST(AreasFile, Entries) {
  std::array<std::string, area_count> areas;
  areas[0] = "Main";
  areas[1] = "General";
  areas[2] = "A very long conference name";
  areas[3] = "Pipe|in name";
  const std::string bytes = areas_file_bytes(areas);
  // Area 0 is written as two empty fields even when it has a name. Short names are cut to 16
  // characters, full names are kept whole.
  EXPECT_EQ(bytes.substr(0, 81), "||General|General|A very long conf|A very long conference name|Pipe|in name|Pipe|");
  std::array<std::string, area_count> none;
  none[0] = "Local";
  // Two bars for each of 256 areas make 512.
  EXPECT_EQ(areas_file_bytes(none), std::string(512, '|'));
}

// 256 records of seven bytes, each a # and six zeros.
TEST(AccessFile, Records) {
  const std::vector<std::uint8_t> b = access_file_bytes();
  ASSERT_EQ(b.size(), 1792u);
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i % 7 == 0 ? '#' : 0) << i;
}

// The identifier is trimmed, cut or padded with _ to seven characters, and the node is the eighth:
// VERYLONG with B gives VERYLONB. A blank one falls back to DOV100_, and an inner blank is kept.
TEST(BagId, Table) {
  struct {
    const char* id;
    char node;
    const char* expected;
  } cases[] = {
      {"MYBBS", '1', "MYBBS__1"}, {"VERYLONG", 'B', "VERYLONB"}, {"", '1', "DOV100_1"},
      {"        ", '1', "DOV100_1"}, {" AB ", 'Z', "AB_____Z"}, {"A B", '1', "A B____1"},
  };
  for (const auto& c : cases) EXPECT_EQ(bag_id(c.id, c.node), c.expected) << c.id;
}

}  // namespace
}  // namespace dov::mailbag
