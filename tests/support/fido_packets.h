// Generated FidoNet packets from the uplink 2:200/207 to its point
// 2:200/207.5, for the Pkt2Kyr benchmark and the tests that compare its
// output byte for byte: echomail in 20 areas with MSGID, tear, origin,
// SEEN-BY and PATH lines, every tenth message a netmail to John Smith with
// INTL. The same bytes on every call.
#pragma once

#include <cstdint>
#include <string>

namespace dov::test {

// Message `i` of a set, packed, with `text` (lines ended by carriage
// returns) between its kludges and its tear line.
std::string generated_message(int i, const std::string& text);

// `count` such messages spread over `packets` packets (00000000.PKT ...)
// in `dir`, made when missing; gives their total size.
std::uintmax_t write_generated_packets(const std::string& dir, int count, const std::string& text, int packets = 16);

}  // namespace dov::test
