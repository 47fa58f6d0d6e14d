// Code page 437: the PC's character set, as glyphs in Unicode.
#pragma once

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

}  // namespace dov::cp437
