/*
 * Checks the 16- and 32-bit readers and writers against tables that pair each value with its
 * bytes, low byte first. Each value is written and compared byte by byte before it is read back,
 * so a writer and reader that shared the same wrong order would still fail. The static_asserts at
 * the end need the readers to work at compile time.
 */
#include "platform/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dov::little_endian {
namespace {

struct case16 {
  std::uint16_t value;
  std::array<std::uint8_t, 2> bytes;
};
// 30027 is 0x754B, so 0x4B comes first. 0x00FF shows up sign extension: a char of -1 widened
// without the cast to uint8_t would read back as 0xFFFF.
constexpr case16 cases16[] = {
    {0x0000, {0x00, 0x00}}, {0x0001, {0x01, 0x00}}, {0x0100, {0x00, 0x01}},
    {0x1234, {0x34, 0x12}}, {0x00FF, {0xFF, 0x00}}, {0xFFFF, {0xFF, 0xFF}},
    {0x8000, {0x00, 0x80}}, {30027, {0x4B, 0x75}},
};

struct case32 {
  std::uint32_t value;
  std::array<std::uint8_t, 4> bytes;
};
constexpr case32 cases32[] = {
    {0x00000000, {0x00, 0x00, 0x00, 0x00}}, {0x12345678, {0x78, 0x56, 0x34, 0x12}},
    {0x80000000, {0x00, 0x00, 0x00, 0x80}}, {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}, {0x000000FF, {0xFF, 0x00, 0x00, 0x00}},
};

// Every case is written at an odd place between marker bytes, into a byte
// array and into a string of chars (whose high bytes are negative), and
// read back from both; the markers must stay.
TEST(little_endian, sixteen_bits_byte_by_byte) {
  for (const case16& c : cases16) {
    std::array<std::uint8_t, 5> a{0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    std::string s(5, '\xAA');
    put16(a, 1, c.value);
    put16(s, 1, c.value);
    EXPECT_EQ(a[0], 0xAA) << c.value;
    EXPECT_EQ(a[1], c.bytes[0]) << c.value;
    EXPECT_EQ(a[2], c.bytes[1]) << c.value;
    EXPECT_EQ(a[3], 0xAA) << c.value;
    EXPECT_EQ(std::string_view(s).substr(1, 2),
              std::string_view(reinterpret_cast<const char*>(c.bytes.data()), 2))
        << c.value;
    EXPECT_EQ(s[3], '\xAA') << c.value;
    EXPECT_EQ(get16(a, 1), c.value);
    EXPECT_EQ(get16(std::string_view(s), 1), c.value);
    EXPECT_EQ(get16(c.bytes, 0), c.value);
  }
}

TEST(little_endian, thirty_two_bits_byte_by_byte) {
  for (const case32& c : cases32) {
    // One marker before the four bytes and two after; a put32 that ran one byte over would change
    // a[5].
    std::array<std::uint8_t, 7> a{};
    a.fill(0xAA);
    std::string s(7, '\xAA');
    put32(a, 1, c.value);
    put32(s, 1, c.value);
    EXPECT_EQ(a[0], 0xAA) << c.value;
    EXPECT_EQ(a[5], 0xAA) << c.value;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(a[1 + i], c.bytes[i]) << c.value << " byte " << i;
      // Where char is signed, 0xFF in the string is -1 and would not equal 255 without the cast.
      EXPECT_EQ(static_cast<std::uint8_t>(s[1 + i]), c.bytes[i]) << c.value << " byte " << i;
    }
    EXPECT_EQ(get32(a, 1), c.value);
    EXPECT_EQ(get32(s, 1), c.value);
  }
}

static_assert(get16(std::array<std::uint8_t, 2>{0x34, 0x12}, 0) == 0x1234);
static_assert(get32(std::array<std::uint8_t, 4>{0x78, 0x56, 0x34, 0x12}, 0) == 0x12345678);

}  // namespace
}  // namespace dov::little_endian
