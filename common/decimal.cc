/*
 * Reads a number in one pass from left to right, wrapping in unsigned arithmetic.
 */
#include "common/decimal.h"

namespace dov {

std::uint16_t read_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint16_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  // Negated modulo 65536: "-1" gives 0u - 1, kept as 65535.
  return negative ? static_cast<std::uint16_t>(0u - value) : value;
}

}  // namespace dov
