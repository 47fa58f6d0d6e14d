// Decimal reading over any bytes, against the rule: leading blanks (space
// or tab) skipped, an optional sign, digits up to the first non-digit, the
// value modulo 65536.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/decimal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) % 65536;
  if (negative) value = (65536 - value) % 65536;
  dov::fuzz::check(dov::read_decimal(text) == value, "the value differs from the rule");
  dov::fuzz::check(dov::read_decimal_signed(text) == static_cast<std::int16_t>(value), "the signed value");
  return 0;
}
