// Decimal reading of text, as every number of the package is read:
// leading blanks skipped, an optional sign, digits up to the first
// non-digit, no digits gives 0, the value kept in 16 bits (modulo 65536).
#pragma once

#include <cstdint>
#include <string_view>

namespace dov {

std::uint16_t read_decimal(std::string_view text);
// The same value read as a signed 16-bit number.
inline std::int16_t read_decimal_signed(std::string_view text) {
  return static_cast<std::int16_t>(read_decimal(text));
}

}  // namespace dov
