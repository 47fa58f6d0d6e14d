// A QWK packet as the board sends it: one zip or ARJ archive. Named as the
// source, whatever its name, it is unpacked into a private directory beside
// the mailbag and converted from there like an unpacked packet; the
// archive itself stays as it is.
#pragma once

#include <cstdint>
#include <span>

#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

enum class packing { none, zip, arj };

// The archive format the first bytes of a file show: a zip local or end
// header ("PK" 3 4, "PK" 5 6) or an ARJ main header (0x60 0xEA and a
// header size of 1 to 2600). Anything else, a MESSAGES.DAT too, is none.
packing packing_of(std::span<const std::uint8_t> head);

// When the source names a packed packet: makes a new private directory in
// the current directory, to be removed however the program ends, unpacks
// the archive into it with PKUnZip or Arj (or their Unix equivalents) and
// points the source and the packet directory there. Fatal error 2 with the
// source as given when the archiver fails on it (a damaged archive), 20
// when the archiver is missing, 3 when the directory cannot be made. Any
// other source is left as it is.
void unpack_packed_source(run_settings& s);

}  // namespace dov::qwk
