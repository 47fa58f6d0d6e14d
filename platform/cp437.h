// Code page 437: the PC's character set, as glyphs in Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dov::cp437 {

// The glyph of every byte as the PC shows it: 0x01-0x1F and 0x7F as
// smileys, arrows and the house, 0x00 as a blank.
extern const char32_t glyph_codepoints[256];

// The glyph of `byte` in UTF-8.
std::string_view glyph_utf8(std::uint8_t byte);

// The byte whose glyph is `codepoint` (never 0x00, whose blank is only a
// stand-in: U+0020 gives 0x20); nothing when code page 437 lacks it.
std::optional<std::uint8_t> byte_of(char32_t codepoint);

// Appends `codepoint` to `out` as UTF-8.
void append_utf8(std::string& out, char32_t codepoint);

// The UTF-8 character at the start of `bytes` (not empty).
struct utf8_char {
  enum class result {
    character,   // `codepoint`, `length` bytes
    incomplete,  // the bytes end inside a character that is right so far
    invalid,     // no UTF-8 (a stray byte, a cut or overlong sequence, a
                 // surrogate): `length` bytes (at least 1) to pass over
  };
  result what = result::invalid;
  char32_t codepoint = 0;
  std::size_t length = 1;
};
utf8_char decode_utf8(std::string_view bytes);

}  // namespace dov::cp437
