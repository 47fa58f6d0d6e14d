// Enough room for the mailbag? The packet is measured and the most the
// conversion can write for it is compared with the free space.
#pragma once

#include <cstdint>
#include <string>

#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

constexpr const char* messages_name = "Messages.Dat";

// What the bound needs to know of MESSAGES.DAT: one pass over its blocks,
// the header blocks read, the text blocks counted.
struct messages_extent {
  std::int64_t messages = 0;   // header blocks
  std::int64_t line_ends = 0;  // bytes 0xE3 and 0x0A in text blocks
  std::int64_t text = 0;       // the other bytes of text blocks
};
// The extent of the MESSAGES.DAT at `path` (a text block count past the
// end counts what is there); all zero when it cannot be read.
messages_extent measure_messages(const std::string& path);

// The most the conversion writes into the current directory, in bytes,
// for a packet of that extent with `board_texts` welcome, news and
// bulletin files: an upper bound that holds for any packet, not an
// estimate (the reasoning is at the definition). The echo log is not
// counted: it lies where the configuration says, on a file system of its
// own as a rule. Computed in 64 bits.
std::int64_t mailbag_bound(const messages_extent& m, std::int64_t board_texts);

// A bound of the same kind from the size of MESSAGES.DAT alone (no block
// costs more than a header block): larger, but known without reading.
std::int64_t size_bound(std::int64_t messages_size, std::int64_t board_texts);

// False when the free space is known and below what is needed.
bool enough_space(std::int64_t free, std::int64_t needed);

// Fatal error 1 when the packet directory holds no MESSAGES.DAT, 25 when
// the current directory's file system lacks the room for the mailbag
// (mailbag_bound of the packet, measured only when the room is below its
// size_bound).
void check_disk_space(const run_settings& s);

}  // namespace dov::qwk
