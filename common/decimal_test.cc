/*
 * Checks read_decimal against fixed texts and against a separately computed remainder for a long
 * number.
 */
#include "common/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace dov {
namespace {

TEST(ReadDecimal, Cases) {
  struct {
    const char* text;
    std::uint16_t expected;
  } cases[] = {
      {"", 0},         {"abc", 0},     {"  42", 42}, {"+7", 7},         {"-1", 65535},
      {"70000", 4464}, {"12abc", 12},  {" - 3", 0},  {"65535", 65535}, {"007", 7},
      {"65536", 0},    {"\t 9", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.expected) << "text: \"" << c.text << "\"";
}

TEST(ReadDecimal, LongDigitStringsWrapModulo65536) {
  const std::string digits(40, '9');
  std::uint32_t v = 0;
  // Reduced at each digit, v stays below 65536, so v * 10 + 9 is at most 655359 and fits 32 bits.
  for (char ch : digits) v = (v * 10 + static_cast<unsigned>(ch - '0')) % 65536;
  EXPECT_EQ(read_decimal(digits), v);
}

}  // namespace
}  // namespace dov
