/*
 * Checks the origin text and the trailer separately, comparing whole strings so that a misplaced
 * blank or 0xE3 shows up.
 */
#include "formats/reply_reader.h"

#include <gtest/gtest.h>

#include "formats/reply_fixture.h"

namespace dov::reply {
namespace {

const std::string E3 = "\xE3";

TEST(Origin, FirstLineDefaultOrEmpty) {
  EXPECT_EQ(origin_text(std::nullopt), "'One-for-All'!");
  EXPECT_EQ(origin_text(std::string("")), "");
  // An empty first line is the answer; the search does not go on to the second.
  EXPECT_EQ(origin_text(std::string("\r\nsecond\r\n")), "");
  EXPECT_EQ(origin_text(std::string("My place\r\nsecond\r\n")), "My place");
  EXPECT_EQ(origin_text(std::string(100, 'o')), std::string(67, 'o'));
}

// The third case is the tail rule in numbers: the tail with its 0xE3 takes 18 of the 68 bytes,
// which leaves 50 for the origin.
TEST(Trailer, BothOriginFormsAndTheTailRule) {
  const struct {
    const char* name;
    std::string origin;
    sender_address address;
    std::string origin_line;
  } cases[] = {
      {"zone 0 frames KYR and names the board", "'One-for-All'!", {0, 0, 0, 0},
       " \xFE K Y R \xFE 'One-for-All'! (MYBBS)" + E3},
      {"point 0", "Home", {2, 512, 10, 0}, " * Origin: Home (KYR 2:512/10)" + E3},
      {"a point cuts a 67-character origin to 50", std::string(67, 'o'), {2, 512, 10, 5},
       " * Origin: " + std::string(50, 'o') + " (KYR 2:512/10.5)" + E3},
      {"an empty origin", "", {0, 0, 0, 0}, " \xFE K Y R \xFE  (MYBBS)" + E3},
  };
  for (const auto& c : cases) {
    const std::string trailer = build_trailer(c.origin, c.address, "MYBBS", "1.00");
    EXPECT_EQ(trailer, E3 + "--- DOV 1.00" + E3 + c.origin_line) << c.name;
    EXPECT_LE(trailer.size(), 93u) << c.name;
  }
  // The longest address gives a 31-byte tail and leaves 37 for the origin: 14 + 11 + 68 = 93
  // bytes, exactly the limit.
  const std::string widest = build_trailer(std::string(67, 'o'), {65535, 65535, 65535, 65535}, "MYBBS", "1.00");
  EXPECT_LE(widest.size(), 93u);
}

}  // namespace
}  // namespace dov::reply
