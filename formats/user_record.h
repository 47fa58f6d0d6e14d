// User%c.Kyr: one record of 43 bytes, numbers little-endian. Qwk2Kyr
// writes it, Kyr2Rep reads the name and the address back.
//   0  25  user name, upper case, blank-padded, no terminating zero
//  25   2  reserved, 0
//  27   4  program tag "A" + version code ("A100")
//  31   2  check value (`user_check_value`)
//  33   2  point net
//  35   8  zone, net, node, point
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dov {

namespace user_record {
constexpr std::size_t size = 43;
constexpr std::size_t name = 0, name_length = 25;
constexpr std::size_t reserved = 25;
constexpr std::size_t tag = 27, tag_length = 4;
constexpr std::size_t check = 31;
constexpr std::size_t point_net = 33;
constexpr std::size_t zone = 35, net = 37, node = 39, point = 41;
}  // namespace user_record

struct fido_address {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const fido_address&) const = default;
};

using user_bytes = std::array<std::uint8_t, user_record::size>;

// The check value over a filled record: CRC-16/CCITT (polynomial 0x1021,
// start value 0xFFFF, no reflection, no final xor) of the bytes of the
// name (0..24), the program tag (27..30) and the point net and address
// (33..42), in that order. The reserved word and the check field itself
// take no part, so the value changes with every field that identifies the
// user's record and with nothing else.
std::uint16_t user_check_value(const user_bytes& record);

// The record of a user name (cut or blank-padded to 25), an address and a
// point net, with this version's tag and its check value.
user_bytes user_file_bytes(std::string_view user_name, const fido_address& address, std::uint16_t point_net);

struct user_fields {
  std::string name;  // as stored: at most 25 characters, ended by a NUL or the field
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// The name and address of a record; empty when fewer than 43 bytes are
// given. The tag and check value are not looked at.
std::optional<user_fields> parse_user_record(std::string_view bytes);

}  // namespace dov
