/*
 * Checks the 43-byte user record in both directions: a record from the fixture is parsed into its
 * fields, and a record built from a name, an address and a point net is compared with the expected
 * bytes. The check value is held to a fixed result and then tested for which bytes it depends on.
 */
#include "formats/user_record.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/reply_fixture.h"

namespace dov {
namespace {

TEST(UserRecord, NameAndAddress) {
  const auto user = parse_user_record(fixture::user_file({"JOHN O'BRIEN", 2, 512, 10, 5}));
  ASSERT_TRUE(user);
  EXPECT_EQ(user->name, "JOHN O'BRIEN             ");
  EXPECT_EQ(user->zone, 2);
  EXPECT_EQ(user->net, 512);
  EXPECT_EQ(user->node, 10);
  EXPECT_EQ(user->point, 5);
}

TEST(UserRecord, ShortOrJunk) {
  EXPECT_FALSE(parse_user_record(std::string(42, 'x')));
  // Exactly 43 bytes are enough for a result, whatever they hold: 0xFF everywhere is no valid tag,
  // and it still parses.
  const auto junk = parse_user_record(std::string(43, '\xFF'));
  ASSERT_TRUE(junk);
  EXPECT_EQ(junk->name.size(), 25u);  // no NUL: the field's 25 bytes
  EXPECT_EQ(junk->zone, 0xFFFF);
}


TEST(UserFile, Layout) {
  const user_bytes r = user_file_bytes("JANE DOE", {2, 280, 5, 1}, 30027);
  const std::string bytes(r.begin(), r.end());
  EXPECT_EQ(bytes.substr(0, 25), "JANE DOE                 ");
  EXPECT_EQ(bytes.substr(25, 2), std::string(2, '\0'));
  EXPECT_EQ(bytes.substr(27, 4), "A100");
  // Low byte first: 30027 is 0x754B, stored 4B 75, and net 280 is 0x0118, stored 18 01. The length
  // 10 is given because the literal holds zero bytes and would otherwise end at the first.
  EXPECT_EQ(bytes.substr(33), std::string("\x4b\x75\x02\x00\x18\x01\x05\x00\x01\x00", 10));
  EXPECT_EQ(r[31] | (r[32] << 8), user_check_value(r));
}

TEST(UserFile, CheckValueIsPinned) {
  // CRC-16/CCITT with start value 0xFFFF over name, tag, point net and
  // address, as computed by an independent implementation. A change here
  // breaks every user file written before.
  const user_bytes r = user_file_bytes("JANE DOE", {2, 280, 5, 1}, 30027);
  EXPECT_EQ(user_check_value(r), 0x8547);
  EXPECT_EQ(r[31], 0x47);
  EXPECT_EQ(r[32], 0x85);
}

TEST(UserFile, CheckValueFollowsEveryIdentifyingField) {
  const user_bytes base = user_file_bytes("JANE DOE", {2, 280, 5, 1}, 30027);
  EXPECT_EQ(user_file_bytes("JANE DOE", {2, 280, 5, 1}, 30027), base);  // the same input, the same value
  const std::uint16_t v = user_check_value(base);
  for (std::size_t i = 0; i < user_record::size; ++i) {
    if (i == user_record::check || i == user_record::check + 1) continue;
    user_bytes changed = base;
    // One flipped bit is enough, as a CRC changes with every single-bit change of its input.
    changed[i] ^= 0x01;
    const bool reserved = i == user_record::reserved || i == user_record::reserved + 1;
    if (reserved)
      EXPECT_EQ(user_check_value(changed), v) << "byte " << i;
    else
      EXPECT_NE(user_check_value(changed), v) << "byte " << i;
  }
}

}  // namespace
}  // namespace dov
