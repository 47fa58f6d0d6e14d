#include "frontend/text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace dov::frontend {
namespace {

// One UTF-8 sequence at text[i]: its code point and length, or length 0
// when the bytes there are not well-formed UTF-8.
struct decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

decoded decode_utf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  std::size_t length;
  char32_t code;
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
  } else {
    return {};
  }
  if (i + length > text.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return {};
  return {code, length};
}

}  // namespace

std::string displayable_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const decoded d = decode_utf8(name, i);
    if (d.length == 0) {
      out += placeholder_char;
      ++i;
      continue;
    }
    i += d.length;
    if (d.code >= 0x20 && d.code < 0x7F) {
      out += static_cast<char>(d.code);
      continue;
    }
    // Only the upper half: a glyph of a control byte (a smiley, an arrow,
    // the house) in a name is not written as that control byte.
    const auto byte = cp437::byte_of(d.code);
    out += byte && *byte >= 0x80 ? static_cast<char>(*byte) : placeholder_char;
  }
  return out;
}

}  // namespace dov::frontend
