#include "reflag/index_flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/mailbag_format.h"

namespace dov::reflag {
namespace {

// An index of records with these flags, every other field set to values
// whose bytes a wrong mask would touch.
std::string index_of(const std::vector<std::uint16_t>& flags) {
  std::string bytes;
  std::uint16_t n = 0x40FF;
  for (const std::uint16_t f : flags) {
    mailbag::index_record r;
    r.number = n;
    r.area = static_cast<std::uint16_t>(n ^ 0x4040);
    r.flags = f;
    r.reference = 0xFFFF;
    r.offset = 0x40404040 + n;
    const auto encoded = mailbag::encode_index(r);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    n = static_cast<std::uint16_t>(n + 0x1111);
  }
  return bytes;
}

TEST(SetReadBits, EveryRecordGetsOrLosesTheReadBitAlone) {
  const std::vector<std::uint16_t> mixed = {0x0000, 0x0001, 0x4000, 0x4001, 0xBFFF, 0xFFFF};
  struct {
    const char* name;
    std::vector<std::uint16_t> flags;
    bool read;
    std::vector<std::uint16_t> expected;
    std::size_t changed;
  } cases[] = {
      {"mixed, marked read", mixed, true, {0x4000, 0x4001, 0x4000, 0x4001, 0xFFFF, 0xFFFF}, 3},
      {"mixed, marked unread", mixed, false, {0x0000, 0x0001, 0x0000, 0x0001, 0xBFFF, 0xBFFF}, 3},
      {"all read already", {0x4000, 0x4001}, true, {0x4000, 0x4001}, 0},
      {"all unread already", {0x0000, 0x0001}, false, {0x0000, 0x0001}, 0},
      {"empty index", {}, true, {}, 0},
  };
  for (const auto& c : cases) {
    std::string bytes = index_of(c.flags);
    const auto changed = set_read_bits(bytes, c.read);
    ASSERT_TRUE(changed.has_value()) << c.name;
    EXPECT_EQ(*changed, c.changed) << c.name;
    EXPECT_EQ(bytes, index_of(c.expected)) << c.name;
  }
}

TEST(SetReadBits, PartialRecordRefusedAndNothingChanged) {
  for (const std::size_t cut : {1u, 11u}) {
    std::string bytes = index_of({0x0000, 0x0001});
    bytes.resize(bytes.size() - cut);
    const std::string before = bytes;
    EXPECT_FALSE(set_read_bits(bytes, true).has_value()) << cut;
    EXPECT_EQ(bytes, before) << cut;
  }
}

}  // namespace
}  // namespace dov::reflag
