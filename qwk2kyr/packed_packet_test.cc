#include "qwk2kyr/packed_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::qwk {
namespace {

TEST(PackingOf, TellsArchivesFromPacketFilesByTheirFirstBytes) {
  const struct {
    std::vector<std::uint8_t> head;
    packing expected;
  } cases[] = {
      {{'P', 'K', 3, 4, 20, 0}, packing::zip},
      {{'P', 'K', 5, 6}, packing::zip},  // an archive with no members
      {{0x60, 0xEA, 0x22, 0x00}, packing::arj},
      {{0x60, 0xEA, 0x28, 0x0A}, packing::arj},   // 2600, the largest header
      {{0x60, 0xEA, 0x29, 0x0A}, packing::none},  // 2601
      {{0x60, 0xEA, 0x00, 0x00}, packing::none},
      {{'P', 'K', 1, 2}, packing::none},  // a central header alone does not open a zip
      {{'P', 'K', 3}, packing::none},     // too short to tell
      {{}, packing::none},
      {{'P', 'r', 'o', 'd', 'u', 'c', 'e', 'd'}, packing::none},  // MESSAGES.DAT's producer block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.head.begin(), c.head.end()));
    EXPECT_EQ(packing_of(c.head), c.expected);
  }
}

}  // namespace
}  // namespace dov::qwk
