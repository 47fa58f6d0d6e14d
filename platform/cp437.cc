/*
 * Converts between code page 437 bytes and UTF-8, with code points as the step in between. Both
 * directions rest on glyph_codepoints: glyph_utf8 encodes it with append_utf8, and byte_of
 * searches a sorted inverse of it. Each derived table is built on first use and then only read.
 * decode_utf8 does not depend on the code page.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dov::cp437 {

// Each continuation byte carries six bits: U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

utf8_char decode_utf8(std::string_view bytes) {
  utf8_char out;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    out.what = utf8_char::result::character;
    out.codepoint = lead;
    return out;
  }
  std::size_t n = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so they leave n
  // at 0, as a stray continuation byte does.
  if (lead >= 0xC2 && lead <= 0xDF) n = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
  else if (lead >= 0xF0 && lead <= 0xF4) n = 4;
  if (n == 0) return out;
  // The mask drops the length bits of the lead: for n = 3 it is 0x0F, so E2 gives 2.
  char32_t cp = lead & (0x7Fu >> n);
  for (std::size_t i = 1; i < n; ++i) {
    // Counts the good bytes so far, so after a bad byte the caller passes over only those and
    // looks at the bad one afresh.
    out.length = i;
    if (i >= bytes.size()) {
      out.what = utf8_char::result::incomplete;
      return out;
    }
    const auto cont = static_cast<unsigned char>(bytes[i]);
    if ((cont & 0xC0) != 0x80) return out;
    cp = (cp << 6) | (cont & 0x3Fu);
  }
  out.length = n;
  // The shortest form only, no surrogate, nothing beyond U+10FFFF.
  constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return out;
  out.what = utf8_char::result::character;
  out.codepoint = cp;
  return out;
}

std::string_view glyph_utf8(std::uint8_t byte) {
  // Plain arrays, never destroyed: the last screen is drawn from atexit.
  struct utf8_glyph {
    char bytes[4];
    std::uint8_t length;
  };
  static const std::array<utf8_glyph, 256> glyphs = [] {
    std::array<utf8_glyph, 256> g{};
    for (int b = 0; b < 256; ++b) {
      std::string s;
      append_utf8(s, glyph_codepoints[b]);
      utf8_glyph& out = g[static_cast<std::size_t>(b)];
      for (std::size_t i = 0; i < s.size(); ++i) out.bytes[i] = s[i];
      out.length = static_cast<std::uint8_t>(s.size());
    }
    return g;
  }();
  const utf8_glyph& g = glyphs[byte];
  return std::string_view(g.bytes, g.length);
}

std::optional<std::uint8_t> byte_of(char32_t codepoint) {
  // Sorted by code point. 0x00 only borrows the blank's glyph: it is
  // left out, so a typed blank is 0x20.
  static const std::array<std::pair<char32_t, std::uint8_t>, 256> index = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> ix;
    // Fills the slot of byte 0 with a value above every code point, so it sorts last and U+0020
    // finds 0x20.
    ix[0] = {0xFFFFFFFF, 0};
    for (int b = 1; b < 256; ++b)
      ix[static_cast<std::size_t>(b)] = {glyph_codepoints[b], static_cast<std::uint8_t>(b)};
    std::sort(ix.begin(), ix.end());
    return ix;
  }();
  const auto it = std::lower_bound(index.begin(), index.end(), std::pair<char32_t, std::uint8_t>{codepoint, 0});
  if (it == index.end() || it->first != codepoint) return std::nullopt;
  return it->second;
}

}  // namespace dov::cp437
