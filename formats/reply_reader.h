// The reader's reply texts "%u.Msg" and "Origin.Kyr", and the closing
// lines built from the origin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dov::reply {

constexpr const char* origin_file_name = "Origin.Kyr";

constexpr std::size_t origin_line_limit = 67;
constexpr const char* default_origin = "'One-for-All'!";
constexpr std::size_t origin_and_tail_limit = 68;

// The origin text: the first line of "Origin.Kyr" (its bytes), at most 67
// characters, without its line end; empty when the file holds no line; the
// default origin when the file could not be opened (nullopt).
std::string origin_text(const std::optional<std::string>& origin_file);

struct sender_address {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// The closing lines appended to every reply (at most 93 bytes): an empty
// line, the tear line "--- DOV <version>" and the origin line, each ended
// by 0xE3.
std::string build_trailer(std::string_view origin, const sender_address& address, std::string_view board_id,
                          std::string_view version);

}  // namespace dov::reply
