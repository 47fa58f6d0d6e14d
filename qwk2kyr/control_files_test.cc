/*
 * Pins the bytes of the mailbag's control files: the user record, the areas list, the access
 * records and the bag identifier. The functions that build them are called directly, so nothing is
 * written to disk and the order of writing is not covered here. Other programs' files depend on
 * these layouts, so an expected value changes only together with the format.
 */
#include "qwk2kyr/control_files.h"

#include <gtest/gtest.h>

#include <string>

namespace dov::qwk {
namespace {

TEST(UserFile, Layout) {
  const user_bytes r = user_file_bytes("JANE DOE", {2, 280, 5, 1}, 30027);
  const std::string bytes(r.begin(), r.end());
  EXPECT_EQ(bytes.substr(0, 25), "JANE DOE                 ");
  EXPECT_EQ(bytes.substr(25, 2), std::string(2, '\0'));
  EXPECT_EQ(bytes.substr(27, 4), "A100");
  // Five 16-bit numbers, low byte first: the point net 30027 is 0x754B, stored as 4B 75, then
  // zone, net, node and point (280 is 0x0118). Comparing to the end also fixes the record at 33 +
  // 10 = 43 bytes.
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
    // The two bytes that hold the check value are left out of the comparison.
    if (i == user_record::check || i == user_record::check + 1) continue;
    user_bytes changed = base;
    // One flipped bit always changes a CRC-16, so a covered byte cannot pass by chance; the
    // reserved bytes must leave the value as it was.
    changed[i] ^= 0x01;
    const bool reserved = i == user_record::reserved || i == user_record::reserved + 1;
    if (reserved)
      EXPECT_EQ(user_check_value(changed), v) << "byte " << i;
    else
      EXPECT_NE(user_check_value(changed), v) << "byte " << i;
  }
}

TEST(AreasFile, Entries) {
  std::array<std::string, area_count> areas;
  areas[0] = "Main";
  areas[1] = "General";
  areas[2] = "A very long conference name";
  areas[3] = "Pipe|in name";
  const std::string bytes = areas_file_bytes(areas);
  // Each area gives a name cut to 16 characters and then the longer name, each closed by '|'. Area
  // 0 gives two empty fields, whatever its name.
  EXPECT_EQ(bytes.substr(0, 81), "||General|General|A very long conf|A very long conference name|Pipe|in name|Pipe|");
  std::array<std::string, area_count> none;
  none[0] = "Local";
  // 256 areas with two empty fields each make 512 separators.
  EXPECT_EQ(areas_file_bytes(none), std::string(512, '|'));
}

TEST(AccessFile, Records) {
  const std::vector<std::uint8_t> b = access_file_bytes();
  ASSERT_EQ(b.size(), 1792u);
  // 256 records of 7 bytes make 1792: a '#' followed by six zero bytes.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i % 7 == 0 ? '#' : 0) << i;
}

TEST(BagId, Table) {
  struct {
    const char* id;
    char node;
    const char* expected;
  } cases[] = {
      {"MYBBS", '1', "MYBBS__1"}, {"VERYLONG", 'B', "VERYLONB"}, {"", '1', "DOV100_1"},
      {"        ", '1', "DOV100_1"}, {" AB ", 'Z', "AB_____Z"}, {"A B", '1', "A B____1"},
  };
  // Outer blanks go, inner ones stay; the rest is cut or filled with '_' to 7 characters and the
  // node comes eighth. An identifier with nothing left takes DOV100 instead.
  for (const auto& c : cases) EXPECT_EQ(bag_id(c.id, c.node), c.expected) << c.id;
}

}  // namespace
}  // namespace dov::qwk
