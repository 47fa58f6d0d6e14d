/*
 * Checks the quote, the numbering and the record bytes of the replies, without touching a file.
 * The quote tests share one letter head and compare whole output lines, CR LF included. The record
 * test follows one reply from make_reply through encode_reply and back through the parser, then
 * changes it with the two setters.
 */
#include "kyr/replies.h"

#include "formats/reply_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::kyr {
namespace {

// The fixed sender gives the six-column prefix " JQS> " on which the expected lines and widths
// below rest.
formats::entry_text letter(std::vector<std::string> body) {
  formats::entry_text t;
  t.head.from = "John Q Smith";
  t.head.to = "ALL";
  t.head.date = "04 Jul 91  13:45:00";
  t.body = std::move(body);
  return t;
}

TEST(Quote, NamesTheWriterAndPrefixesEveryLine) {
  EXPECT_EQ(quote_letter(letter({"Hello there.", "", "Second paragraph.   ", "", ""}), 77),
            "On 04 Jul 91  13:45:00, John Q Smith wrote to ALL:\r\n"
            " JQS> Hello there.\r\n"
            " JQS>\r\n"
            " JQS> Second paragraph.\r\n"
            "\r\n");
}

TEST(Quote, WrapsAtBlanksToTheWidthAndCutsLongWords) {
  // At width 20 there is room for 14 characters, so the 30 x's come out as 14, 14 and 2.
  const std::string q = quote_letter(letter({"aaa bbb ccc ddd eee", std::string(30, 'x')}), 20);
  EXPECT_EQ(q.substr(q.find("\r\n") + 2),
            " JQS> aaa bbb ccc\r\n"
            " JQS> ddd eee\r\n"
            " JQS> xxxxxxxxxxxxxx\r\n"
            " JQS> xxxxxxxxxxxxxx\r\n"
            " JQS> xx\r\n"
            "\r\n");
  for (std::size_t at = 0, end; (end = q.find("\r\n", at)) != std::string::npos; at = end + 2)
    if (at > 0) {
      // The first line is left out of this check because the opening "On ... wrote to" line is not
      // wrapped.
      EXPECT_LE(end - at, 20u) << q.substr(at, end - at);
    }
}

TEST(Quote, LeavesOutTheClosingLines) {
  const std::string q = quote_letter(letter({"Text", "--- x", " * Origin: Board (2:200/100)", ""}), 77);
  EXPECT_EQ(q.substr(q.find("\r\n") + 2), " JQS> Text\r\n\r\n");
}

TEST(Quote, LeavesOutTheSubjectLineOfALongSubject) {
  const std::string q = quote_letter(letter({"Subject: A subject longer than twenty-five", "", "Text"}), 77);
  EXPECT_EQ(q.substr(q.find("\r\n") + 2), " JQS> Text\r\n\r\n");
}

TEST(Quote, Initials) {
  struct {
    const char *name, *initials;
  } cases[] = {{"John Smith", "JS"}, {"  Jane   Doe ", "JD"}, {"SYSOP", "S"}, {"A B C D", "ABC"}, {"", ""},
               {"Jane Doe (2:200/100)", "JD"}};
  for (const auto& c : cases) EXPECT_EQ(initials(c.name), c.initials) << c.name;
}

TEST(ReplyNumbering, OneAboveTheHighestUpTo99) {
  struct {
    std::vector<std::uint16_t> in_use;
    std::uint16_t next;
  } cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{5}, 6}, {{7, 2}, 8}, {{98}, 99}, {{99}, 0}, {{3, 120}, 0}};
  // The last case has a number already above 99, which must give 0 as 99 itself does.
  for (const auto& c : cases) EXPECT_EQ(next_reply_number(c.in_use), c.next) << c.in_use.size();
}

TEST(ReplyRecord, TheBytesKyr2RepReads) {
  const std::string date = "05 Mar 91  14:07:36";
  const reply_record r = make_reply(7, 1234, 3, true, "John Smith", "Re: Modem prices and where to buy them cheaply", date);
  const std::string bytes = encode_reply(r, date);
  ASSERT_EQ(bytes.size(), 157u);
  // The numbers are stored low byte first: 1234 is 0x04D2 and so appears as D2 04. The length is
  // given because the literal holds NULs.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x07\x00\xD2\x04\x03\x00\x01\x00", 8));
  EXPECT_EQ(bytes.substr(10, 11), std::string("John Smith\0", 11));
  EXPECT_EQ(bytes.substr(35, 47), std::string("Re: Modem prices and where to buy them cheaply\0", 47));
  EXPECT_EQ(bytes.substr(106, 20), std::string("05 Mar 91  14:07:36\0", 20));
  const reply_record back = reply::parse_reply_record(bytes);
  EXPECT_EQ(back.subject, r.subject);
  EXPECT_EQ(back.addressee, r.addressee);
  EXPECT_EQ(back.reference, 1234);

  stored_reply s{back, bytes};
  s.set_subject(std::string(90, 's'));
  s.set_addressee(std::string(30, 'a'));
  // The 90 characters are cut to 70 and a NUL fills the 71st byte, while the addressee takes all
  // 25 bytes of its field with no NUL.
  EXPECT_EQ(s.bytes.substr(35, 71), std::string(70, 's') + '\0');
  EXPECT_EQ(s.bytes.substr(10, 25), std::string(25, 'a'));
  // The bytes before the addressee and after the subject must come through both setters unchanged.
  EXPECT_EQ(s.bytes.substr(106), bytes.substr(106));
  EXPECT_EQ(s.bytes.substr(0, 10), bytes.substr(0, 10));
}

}  // namespace
}  // namespace dov::kyr
