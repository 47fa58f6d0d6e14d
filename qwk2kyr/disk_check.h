// Enough room for the mailbag? It needs 5/4 of the size of MESSAGES.DAT.
#pragma once

#include <cstdint>

#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

constexpr const char* messages_name = "Messages.Dat";

// Bytes the conversion of a MESSAGES.DAT of `size` bytes needs. Computed
// in 64 bits: the 32 bits of old overflow on today's disks.
std::int64_t needed_space(std::int64_t size);
// False when the free space is known and below what is needed.
bool enough_space(std::int64_t free, std::int64_t messages_size);

// Fatal error 1 when the packet directory holds no MESSAGES.DAT, 25 when
// the current directory's file system lacks the room.
void check_disk_space(const run_settings& s);

}  // namespace dov::qwk
