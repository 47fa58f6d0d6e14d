#include "reflag/index_flags.h"

#include <cstdint>

#include "qwk2kyr/mailbag_format.h"

namespace dov::reflag {

namespace layout = qwk::index_record_layout;

std::optional<std::size_t> set_read_bits(std::string& index_bytes, bool read) {
  if (index_bytes.size() % layout::size != 0) return std::nullopt;
  // The flags word is little-endian: the read bit lies in its high byte.
  constexpr std::size_t high_byte = layout::flags_offset + 1;
  constexpr auto bit = static_cast<unsigned char>(layout::already_read >> 8);
  std::size_t changed = 0;
  for (std::size_t at = high_byte; at < index_bytes.size(); at += layout::size) {
    const auto old = static_cast<unsigned char>(index_bytes[at]);
    const auto now = static_cast<unsigned char>(read ? old | bit : old & ~bit);
    if (now == old) continue;
    index_bytes[at] = static_cast<char>(now);
    ++changed;
  }
  return changed;
}

}  // namespace dov::reflag
