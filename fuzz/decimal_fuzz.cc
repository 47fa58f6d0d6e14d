// Decimal reading over any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  volatile std::uint16_t v = dov::read_decimal(text);
  (void)v;
  return 0;
}
