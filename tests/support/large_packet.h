// The large packet of the benchmark and the long-run tests: 65,535
// messages of 1 to 12 text blocks of words (some lines longer than 80
// characters, so the decoder breaks them), about 45 MB of MESSAGES.DAT.
// The same bytes on every call.
#pragma once

#include <cstdint>
#include <string>

namespace dov::test {

constexpr int large_packet_messages = 65535;

// Writes MESSAGES.DAT of `count` messages to `path`; gives its size.
std::uintmax_t write_large_messages(const std::string& path, int count = large_packet_messages);
// Writes the CONTROL.DAT that goes with it (board BENCH, user Bench User).
void write_large_control(const std::string& path);

}  // namespace dov::test
