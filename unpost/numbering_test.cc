/*
 * Checks the rules UnPost uses to choose packets and place replies: the area a conference goes
 * back to, the pattern packets are searched by, and the numbers reply texts have and get. The
 * functions are called directly with literal values, so no packet or directory is needed and the
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "unpost/unpost_run.h"

namespace dov::unpost {
namespace {

TEST(AreaOfReply, TheTableMapsConferencesBackToAreas) {
  formats::conference_map table;
  table.add(1, 1001);
  table.add(2, 5);
  EXPECT_EQ(area_of_reply(table, 1001), std::optional<std::uint16_t>(1));
  EXPECT_EQ(area_of_reply(table, 5), std::optional<std::uint16_t>(2));
  EXPECT_EQ(area_of_reply(table, 7), std::optional<std::uint16_t>(7)) << "its own area";
  EXPECT_EQ(area_of_reply(table, 3000), std::optional<std::uint16_t>(3000)) << "Kyr2Rep sends it back to 3000";
  // Falling back to area 1 would send the reply to conference 1001 when packed again.
  EXPECT_EQ(area_of_reply(table, 1), std::nullopt) << "area 1 is conference 1001's";
  EXPECT_EQ(area_of_reply({}, 1001), std::optional<std::uint16_t>(1001));
}

TEST(PacketPattern, ExtensionAddedToANameWithout) {
  EXPECT_EQ(packet_pattern(""), "*.REP");
  EXPECT_EQ(packet_pattern("*"), "*.REP");
  EXPECT_EQ(packet_pattern("MYBBS"), "MYBBS.REP");
  EXPECT_EQ(packet_pattern("out.d/MYBBS"), "out.d/MYBBS.REP");
  EXPECT_EQ(packet_pattern("MYBBS.ZIP"), "MYBBS.ZIP");
}

TEST(NextNumbers, GoOnAfterTheHighestUpTo99) {
  using v = std::vector<std::uint16_t>;
  EXPECT_EQ(next_numbers({}, 3), (v{1, 2, 3}));
  EXPECT_EQ(next_numbers({4, 9, 2}, 2), (v{10, 11}));
  EXPECT_EQ(next_numbers({97}, 2), (v{98, 99}));
  // All or nothing: after 97 only 98 and 99 remain, so three give an empty list, not two numbers.
  EXPECT_EQ(next_numbers({97}, 3), v{});
  EXPECT_EQ(next_numbers({}, 99).size(), 99u);
  EXPECT_EQ(next_numbers({}, 100), v{});
  EXPECT_EQ(next_numbers({120}, 1), v{});
  EXPECT_EQ(next_numbers({99}, 0), v{});
}

TEST(ReplyTextNumber, OnlyNumberedReplyTexts) {
  // 0 means no numbered reply text, hence also the answer for 0.MSG.
  struct {
    const char* name;
    std::uint16_t number;
  } cases[] = {{"7.MSG", 7}, {"12.msg", 12}, {"07.Msg", 7}, {"NO.MSG", 0}, {"1a.MSG", 0},
               {"7.TXT", 0}, {".MSG", 0},    {"0.MSG", 0},  {"7", 0}};
  for (const auto& c : cases) EXPECT_EQ(reply_text_number(c.name), c.number) << c.name;
}

}  // namespace
}  // namespace dov::unpost
