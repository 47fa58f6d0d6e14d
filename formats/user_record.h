// User%c.Kyr: one record of 43 bytes, numbers little-endian. Qwk2Kyr
// writes it, Kyr2Rep reads the name and the address back.
//   0  25  user name, upper case, blank-padded, no terminating zero
//  25   2  reserved, 0
//  27   4  program tag "A" + version code ("A100")
//  31   2  check value
//  33   2  point net
//  35   8  zone, net, node, point
#pragma once

#include <cstddef>

namespace dov::user_record {
constexpr std::size_t size = 43;
constexpr std::size_t name = 0, name_length = 25;
constexpr std::size_t reserved = 25;
constexpr std::size_t tag = 27, tag_length = 4;
constexpr std::size_t check = 31;
constexpr std::size_t point_net = 33;
constexpr std::size_t zone = 35, net = 37, node = 39, point = 41;
}  // namespace dov::user_record
