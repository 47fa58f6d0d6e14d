// What Kyr2Rep takes from the mailbag that Qwk2Kyr wrote: the user file
// (who sends) and the third line of the mailbag file (to which board).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/user_record.h"

namespace dov::kyr2rep {

// User file "User%c.Kyr": the record Qwk2Kyr writes (formats/user_record.h).
constexpr std::size_t user_record_size = user_record::size;
constexpr std::size_t user_name_offset = user_record::name;
constexpr std::size_t user_name_size = user_record::name_length;
constexpr std::size_t user_zone_offset = user_record::zone;
constexpr std::size_t user_net_offset = user_record::net;
constexpr std::size_t user_node_offset = user_record::node;
constexpr std::size_t user_point_offset = user_record::point;

struct user_record {
  std::string name;  // as stored: at most 25 characters, ended by a NUL or the field
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// Empty when fewer than 43 bytes are given.
std::optional<user_record> parse_user_record(std::string_view bytes);

// The mailbag file's header: lines read with an 81-character limit, the
// third one kept.
constexpr std::size_t mailbag_line_limit = 81;
constexpr std::size_t mailbag_header_line = 3;
constexpr std::size_t header_prefix_length = 4;  // "=   "
constexpr std::string_view header_tag = "QWK2KYR";
constexpr std::size_t board_id_limit = 8;
constexpr std::size_t board_text_limit = 25;

struct board_header {
  std::string board_id;    // second '*' field, trimmed, at most 8 characters
  std::string board_text;  // third '*' field cut to 25 characters, trimmed
};

// The board from the mailbag file's bytes. Empty (the mailbag cannot be
// answered: code 19) when the file has fewer than three lines, the third
// does not begin with "QWK2KYR" after its first four characters, it has
// fewer than three '*' fields, or the board identifier cannot name the
// reply files (empty, or holding a character that is not a plain file
// name character: see `board_id_usable`).
std::optional<board_header> parse_mailbag_header(std::string_view bytes);

// A board identifier that names "%s.Msg" and "%s.REP" as plain files and
// reaches an archiver as one argument that is not a switch: not empty, no
// blank or control character, none of / \ : * ? " < > |, not beginning
// with '-' or '.'.
bool board_id_usable(std::string_view id);

}  // namespace dov::kyr2rep
