// A FidoNet packet walked as Pkt2Kyr walks it: the header, then every
// packed message's head and text lines, each line classified and its
// kludges and origin taken apart. The first input byte sets how many bytes
// the source hands out at a time, so fields and lines cross buffer ends.
//
// Properties: the walk ends (end mark, wrong type or damage) without
// reading more than the input; no line is longer than max_line nor holds a
// carriage return or zero byte; head texts fit their rooms.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/fido_config.h"
#include "formats/fido_packet.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0, handed = 0;
  dov::fido::packet_reader reader([&](char* to, std::size_t room) {
    const std::size_t n = std::min({room, chunk, bytes.size() - at});
    std::copy_n(bytes.data() + at, n, to);
    at += n;
    handed += n;
    return n;
  });
  (void)dov::fido::parse_config(bytes);
  dov::fido::packet_header header;
  if (reader.read_header(header) != dov::fido::header_status::ok) return 0;
  dov::fido::message_head head;
  std::string line;
  while (reader.next_message(head) == dov::fido::packet_reader::next_status::message) {
    dov::fuzz::check(head.to.size() < dov::fido::message_layout::to_room &&
                         head.subject.size() < dov::fido::message_layout::subject_room,
                     "a head text beyond its room");
    bool first = true;
    while (reader.next_line(line)) {
      dov::fuzz::check(line.size() <= dov::fido::packet_reader::max_line, "a line beyond max_line");
      dov::fuzz::check(line.find_first_of(std::string_view("\r\0", 2)) == std::string::npos,
                       "a carriage return or zero byte inside a line");
      switch (dov::fido::classify_line(line, first)) {
        case dov::fido::line_kind::area:
          (void)dov::fido::area_tag(line);
          break;
        case dov::fido::line_kind::kludge:
          if (auto v = dov::fido::kludge_value(line, "MSGID")) (void)dov::fido::msgid_address(*v);
          break;
        default:
          (void)dov::fido::origin_address(line);
      }
      first = false;
    }
  }
  dov::fuzz::check(handed <= bytes.size(), "read past the input");
  return 0;
}
