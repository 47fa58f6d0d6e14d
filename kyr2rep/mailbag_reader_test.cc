/*
 * Checks the two parsers and the identifier test with bytes built by the fixtures or written out
 * by hand. Accepted input is compared field by field, after an ASSERT_TRUE that ends the test
 * before an empty optional would be dereferenced; refused input must give an empty optional.
 */
#include "kyr2rep/mailbag_reader.h"

#include <gtest/gtest.h>

#include "formats/reply_fixture.h"

namespace dov::kyr2rep {
namespace {

TEST(UserRecord, NameAndAddress) {
  const auto user = parse_user_record(fixture::user_file({"JOHN O'BRIEN", 2, 512, 10, 5}));
  ASSERT_TRUE(user);
  // The blank padding stays in the name: only a NUL ends it early.
  EXPECT_EQ(user->name, "JOHN O'BRIEN             ");
  EXPECT_EQ(user->zone, 2);
  // 512 is 0x0200, so bytes taken in the wrong order would give 2.
  EXPECT_EQ(user->net, 512);
  EXPECT_EQ(user->node, 10);
  EXPECT_EQ(user->point, 5);
}

TEST(UserRecord, ShortOrJunk) {
  EXPECT_FALSE(parse_user_record(std::string(42, 'x')));
  const auto junk = parse_user_record(std::string(43, '\xFF'));
  ASSERT_TRUE(junk);
  EXPECT_EQ(junk->name.size(), 25u);  // no NUL: the field's 25 bytes
  EXPECT_EQ(junk->zone, 0xFFFF);
}

TEST(MailbagHeader, BoardIdentifierAndText) {
  const auto board = parse_mailbag_header(fixture::mailbag_file("MYBOARD", "The board of many things and more"));
  ASSERT_TRUE(board);
  EXPECT_EQ(board->board_id, "MYBOARD");
  EXPECT_EQ(board->board_text, "The board of many things");  // 25 characters, trimmed
}

TEST(MailbagHeader, SecondFieldCutToEight) {
  const std::string bag = "1\r\n2\r\n=   QWK2KYR * ABCDEFGHIJ * text   =\r\n";
  const auto board = parse_mailbag_header(bag);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->board_id, "ABCDEFGH");
  // The third field runs to the end of the line, so the closing '=' is part of the text.
  EXPECT_EQ(board->board_text, "text   =");
}

// The binary row states its length, 21, because its bytes start with a NUL and would otherwise
// make an empty string.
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
  // The third piece is "2", shorter than the four-character prefix, so the tag is compared with an
  // empty view.
  EXPECT_FALSE(parse_mailbag_header(bag));
}

TEST(BoardId, UsableNames) {
  // A dash is refused only in front, so Q-NET passes while -X does not.
  for (const char* good : {"MYBBS", "AB", "X", "BBS_1", "Q-NET"}) EXPECT_TRUE(board_id_usable(good)) << good;
  for (const char* bad : {"", "-X", ".HID", "A/B", "A\\B", "A:B", "A*", "A?", "A B", "A\tB", "A|B"}) {
    EXPECT_FALSE(board_id_usable(bad)) << bad;
  }
}

}  // namespace
}  // namespace dov::kyr2rep
