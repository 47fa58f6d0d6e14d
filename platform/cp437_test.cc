#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dov::cp437 {
namespace {

// Decodes one UTF-8 sequence that must fill `s` exactly.
char32_t decode_whole(const std::string& s) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  switch (s.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return 0xFFFFFFFF;
  }
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string glyph(glyph_utf8(static_cast<std::uint8_t>(byte)));
    const char32_t cp = decode_whole(glyph);
    ASSERT_EQ(cp, glyph_codepoints[byte]) << "byte " << byte;
    // 0x00 is shown as a blank, and a typed blank is 0x20.
    const int expected = byte == 0 ? 0x20 : byte;
    EXPECT_EQ(byte_of(cp), std::optional<std::uint8_t>(static_cast<std::uint8_t>(expected))) << "byte " << byte;
  }
}

TEST(Cp437, PcGlyphsForControlBytes) {
  EXPECT_EQ(glyph_utf8(0x01), "\u263A");
  EXPECT_EQ(glyph_utf8(0x1B), "\u2190");
  EXPECT_EQ(glyph_utf8(0x7F), "\u2302");
  EXPECT_EQ(glyph_utf8(0xC9), "\u2554");
  EXPECT_EQ(glyph_utf8(0xFF), "\u00A0");
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(byte_of(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(byte_of(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(byte_of(0x0A), std::nullopt);  // controls are not glyphs
}

TEST(Cp437, DecodeUtf8) {
  using r = utf8_char::result;
  struct utf8_case {
    std::string bytes;
    r what;
    char32_t codepoint;
    std::size_t length;
  };
  const utf8_case cases[] = {
      {"a", r::character, U'a', 1},
      {"\xC3\xA9x", r::character, 0xE9, 2},
      {"\xE2\x82\xAC", r::character, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", r::character, 0x1F600, 4},
      {"\xC3", r::incomplete, 0, 1},
      {"\xE2\x82", r::incomplete, 0, 2},
      {"\x82", r::invalid, 0, 1},                // a continuation byte alone
      {"\xC3(", r::invalid, 0, 1},               // cut by a plain byte
      {"\xC0\x80", r::invalid, 0, 1},           // C0 and C1 never lead
      {"\xE0\x80\x80", r::invalid, 0, 3},      // overlong
      {"\xED\xA0\x80", r::invalid, 0, 3},      // a surrogate
      {"\xF4\x90\x80\x80", r::invalid, 0, 4}, // beyond U+10FFFF
      {"\xFF", r::invalid, 0, 1},
  };
  for (const utf8_case& c : cases) {
    const utf8_char u = decode_utf8(c.bytes);
    EXPECT_EQ(u.what, c.what) << c.bytes;
    EXPECT_EQ(u.length, c.length) << c.bytes;
    if (c.what == r::character) {
      EXPECT_EQ(u.codepoint, c.codepoint) << c.bytes;
    }
  }
}

// The generated table must still match the glyph list it came from (when
// that list lies beside the checkout).
TEST(Cp437, TableMatchesTheGlyphList) {
  const std::filesystem::path tsv = std::filesystem::path(DOV_SOURCE_DIR).parent_path() / "shared/data/cp437.tsv";
  std::ifstream in(tsv);
  if (!in) GTEST_SKIP() << tsv << " is not here";
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string byte, codepoint;
    fields >> byte >> codepoint;
    const unsigned long b = std::stoul(byte, nullptr, 16);
    ASSERT_LT(b, 256u) << line;
    EXPECT_EQ(glyph_codepoints[b], static_cast<char32_t>(std::stoul(codepoint.substr(2), nullptr, 16))) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 256);
}

}  // namespace
}  // namespace dov::cp437
