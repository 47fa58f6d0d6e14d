/*
 * Feeds the mailbag parsers byte strings built in memory, so no test touches the disk.
 * message_entry supplies a well-formed entry, and the damage cases are mostly cuts of that same
 * text. The index, header, area and user tests spell out their bytes by hand. The tests share no
 * state, so their order does not matter.
 */
#include "formats/mailbag_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace dov::formats {
namespace {

// An entry as Qwk2Kyr writes it.
std::string message_entry(const std::string& subject, const std::string& body) {
  // Padding by 25 blanks and then cutting to 25 gives the subject field its fixed width for an
  // empty, short or long subject. `body` must bring its own CR LF, or the closing line would be
  // glued to its last line.
  return "      To:  ALL                        Message #:  12      \r\n"
         "    From:  John Smith                 Submitted:  04 Jul 91  13:45:00\r\n"
         " Subject:  " + (subject + std::string(25, ' ')).substr(0, 25) + "     Status:  Private\r\n"
         "Received:  No                             Group:  General (1)\r\n"
         "\r\n" + body + "=-=-=-=-=-=-=\r\n";
}

TEST(MailbagReader, EntryGivesHeadFieldsAndBody) {
  // The start of another entry follows the closing line; it must show up neither in the body nor
  // as damage.
  const entry_text t = parse_entry(message_entry("Modems", "first line\r\n\r\nlast\r\n") + "      To:  NEXT");
  EXPECT_EQ(t.hurt, damage::none);
  EXPECT_EQ(t.head.to, "ALL");
  EXPECT_EQ(t.head.from, "John Smith");
  EXPECT_EQ(t.head.date, "04 Jul 91  13:45:00");
  EXPECT_EQ(t.head.subject, "Modems");
  EXPECT_TRUE(t.head.is_private());
  EXPECT_EQ(t.head.received, "No");
  EXPECT_EQ(t.head.group, "General (1)");
  EXPECT_EQ(t.body, (std::vector<std::string>{"first line", "", "last"}));
}

TEST(MailbagReader, SubjectLineOpeningTheBodyGivesTheWholeSubject) {
  const std::string whole = "Modem prices and where to buy them cheaply";
  // The head keeps only "Modem prices and where to", the first 25 characters; the body's line
  // begins with these and supplies the rest.
  EXPECT_EQ(parse_entry(message_entry(whole, "Subject: " + whole + "\r\n\r\ntext\r\n")).head.subject, whole);
  EXPECT_EQ(parse_head(message_entry(whole, "Subject: " + whole + "\r\n")).subject, whole);
  // A line that does not continue the head's subject is only text.
  EXPECT_EQ(parse_entry(message_entry("Other", "Subject: something else\r\n")).head.subject, "Other");
}

TEST(MailbagReader, DamageIsNamedAndTheRestRead) {
  const std::string good = message_entry("Hello", "body\r\n");
  std::string no_from = good;
  // Takes out the From line with its line end. The lines left must still reach their own fields
  // instead of moving up by one.
  no_from.erase(no_from.find("    From:"), no_from.find(" Subject:") - no_from.find("    From:"));
  const entry_text a = parse_entry(no_from);
  EXPECT_EQ(a.hurt, damage::head_line_missing);
  EXPECT_EQ(a.head.from, "");
  EXPECT_EQ(a.head.subject, "Hello");
  EXPECT_EQ(a.body, std::vector<std::string>{"body"});

  // The closing line is 13 characters and CR LF, so dropping 15 bytes removes it and nothing else.
  const entry_text b = parse_entry(good.substr(0, good.size() - 15));
  EXPECT_EQ(b.hurt, damage::no_end_line);
  EXPECT_EQ(b.body, std::vector<std::string>{"body"});

  const entry_text c = parse_entry("stray text\r\nmore\r\n=-=-=-=-=-=-=\r\n");
  EXPECT_EQ(c.hurt, damage::head_line_missing);
  EXPECT_EQ(c.body, (std::vector<std::string>{"stray text", "more"}));

  // An empty input, a cut inside the first head line and one inside the fourth, which begins at
  // byte 190. Which damage is named is left open.
  for (const std::string& cut : {std::string(), good.substr(0, 30), good.substr(0, 200)}) {
    const entry_text d = parse_entry(cut);
    EXPECT_NE(d.hurt, damage::none) << cut;
  }
}

TEST(MailbagReader, IndexReadBitChangesNothingElse) {
  // Record 0 is number 12, area 1, flags 0x8001, offset 16, low bytes first; record 1 is all ones.
  // The length 12 is given because the literal holds zero bytes. The read bit is 0x4000, in the
  // high flag byte, so only bytes 5 and 12 + 5 = 17 may change.
  std::string bytes = std::string("\x0C\x00\x01\x00\x01\x80\x00\x00\x10\x00\x00\x00", 12) + std::string(12, '\xFF') + "xy";
  const std::string before = bytes;
  set_read_bit(bytes, 0, true);
  EXPECT_EQ(parse_index(bytes)[0].flags, 0xC001);
  set_read_bit(bytes, 1, false);
  EXPECT_EQ(parse_index(bytes)[1].flags, 0xBFFF);
  set_read_bit(bytes, 2, true);  // the partial record is no record
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (i != 5 && i != 17) {
      EXPECT_EQ(bytes[i], before[i]) << i;
    }
  set_read_bit(bytes, 0, false);
  set_read_bit(bytes, 1, true);
  EXPECT_EQ(bytes, before);
  const std::vector<index_entry> idx = parse_index(bytes);
  ASSERT_EQ(idx.size(), 2u);
  EXPECT_EQ(idx[0].number, 12);
  EXPECT_EQ(idx[0].area, 1);
  EXPECT_EQ(idx[0].offset, 16);
  EXPECT_EQ(idx[1].offset, -1);
}

TEST(MailbagReader, HeaderNamesEitherMaker) {
  const std::string top = std::string(80, '=') + "\r\n=   banner\r\n";
  const auto q = parse_bag_header(top + "=   QWK2KYR * MYBBS    * My Board" + std::string(40, ' ') + "   =\r\n");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->maker, bag_maker::qwk2kyr);
  EXPECT_EQ(q->board_id, "MYBBS");
  EXPECT_EQ(q->board_name, "My Board");
  const auto p = parse_bag_header(top + "=   PKT2KYR * 2:5/1 * Fido   =\r\n");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->maker, bag_maker::pkt2kyr);
  EXPECT_FALSE(parse_bag_header(top + "=   OTHER * X * Y =\r\n"));
  EXPECT_FALSE(parse_bag_header("short"));
}

TEST(MailbagReader, AreasAndUser) {
  const auto areas = parse_areas("||General|General|A very long conf|A very long conference name|");
  EXPECT_EQ(areas[1].full_name, "General");
  EXPECT_EQ(areas[2].short_name, "A very long conf");
  EXPECT_EQ(areas[3].full_name, "");
  EXPECT_EQ(parse_areas("|")[255].full_name, "");
  // 25 name bytes and 18 more make the full 43-byte record; four bytes give no name although they
  // read as text.
  EXPECT_EQ(parse_user_name("JANE DOE" + std::string(17, ' ') + std::string(18, '\0')), "JANE DOE");
  EXPECT_EQ(parse_user_name("JANE"), "");
}

TEST(MailbagReader, FinderIgnoresLetterCase) {
  // "aab" matches "aaab" one place in, which a search that skips too far after a mismatch would
  // miss. Bytes 0x82 and 0x90 stay different, as only the t beside them folds.
  struct {
    const char *needle, *text;
    bool found;
  } cases[] = {
      {"modem", "Cheap MODEMS here", true}, {"MoDeM", "a modem", true},   {"modem", "mode m", false},
      {"", "anything", true},              {"abc", "ab", false},          {"aab", "aaab", true},
      {"\x82t", "\x90T", false},          {"\x82t", "\x82T", true}, {"end", "at the END", true},
  };
  for (const auto& c : cases) EXPECT_EQ(text_finder(c.needle).found_in(c.text), c.found) << c.needle << " in " << c.text;
}

}  // namespace
}  // namespace dov::formats
