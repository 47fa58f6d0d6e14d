// The read mark of a mailbag index: bit 14 (0x4000) of the flags word of
// every 12-byte record of "Mail%cIdx.Kyr".
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace dov::reflag {

// Gives every record the read bit (`read`) or takes it from every record;
// no other byte changes. The number of records whose bit changed, or
// nullopt, with the bytes untouched, when the length is not a whole number
// of records.
std::optional<std::size_t> set_read_bits(std::string& index_bytes, bool read);

}  // namespace dov::reflag
