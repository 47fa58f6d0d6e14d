/*
 * Checks the letter-case helpers and the code page 437 form of file names, with bytes above 0x7F
 * written as hex escapes so that the expected values do not depend on the encoding of the source.
 */
#include "frontend/text.h"

#include <gtest/gtest.h>

namespace dov::frontend {
namespace {

TEST(text, dos_letter_case_touches_ascii_letters_only) {
  EXPECT_EQ(ascii_upper("abz/\x82\xe3"), "ABZ/\x82\xe3");
  EXPECT_TRUE(equal_ignoring_case("Qwk2Kyr", "QWK2KYR"));
  EXPECT_FALSE(equal_ignoring_case("Qwk2Kyr", "Qwk2Ky"));
  // In code page 437 these are the small and capital e acute: one letter in two cases, yet unequal
  // here, since folding stops at ASCII.
  EXPECT_FALSE(equal_ignoring_case("\x82", "\x90"));
}

TEST(text, displayable_name) {
  struct {
    std::string name, shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xc3\x87\xc3\xbc", "\x80\x81"},        // U+00C7 U+00FC
      {"\xe2\x96\x88", "\xdb"},                // full block
      {"\xc2\xa0", "\xff"},                    // no-break space
      {"\x7f\x01", "??"},                      // controls
      {"\xc0\xaf", "??"},                      // overlong
      {"\xed\xa0\x80", "???"},                 // surrogate
      {"\xe2\x82", "??"},                      // cut short
      {"\xf0\x9f\x98\x80", "?"},               // outside the code page
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(displayable_name(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace dov::frontend
