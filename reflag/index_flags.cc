#include "reflag/index_flags.h"

#include <cstdint>

#include "platform/little_endian.h"
#include "formats/mailbag_format.h"

namespace dov::reflag {

namespace layout = mailbag::index_record_layout;

std::optional<std::size_t> set_read_bits(std::string& index_bytes, bool read) {
  if (index_bytes.size() % layout::size != 0) return std::nullopt;
  std::size_t changed = 0;
  for (std::size_t at = layout::flags_offset; at < index_bytes.size(); at += layout::size) {
    const std::uint16_t old = little_endian::get16(index_bytes, at);
    const auto now = static_cast<std::uint16_t>(read ? old | layout::already_read : old & ~layout::already_read);
    if (now == old) continue;
    little_endian::put16(index_bytes, at, now);
    ++changed;
  }
  return changed;
}

}  // namespace dov::reflag
