// The mailbag's control files: User%c.Kyr, Areas%c.Kyr, Access%c.Kyr and
// Bag_ID.Kyr. Each builder gives the file's exact bytes.
//
// User%c.Kyr: the record of formats/user_record.h (check value:
// user_check_value).
// Areas%c.Kyr: "||" for area 0, then "%.16s|%s|" for areas 1..255, no
// line end. Access%c.Kyr: 256 records of '#' and three zero words.
// Bag_ID.Kyr: 8 characters, the last the node character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/user_record.h"
#include "platform/unit_of_work.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/packet_reader.h"

namespace dov::qwk {

namespace user_record = ::dov::user_record;

constexpr std::size_t access_record_size = 7;
constexpr std::uint8_t access_record_mark = '#';
constexpr std::size_t bag_id_length = 8;
constexpr std::size_t area_short_name = 16;

using user_bytes = std::array<std::uint8_t, user_record::size>;

// The check value over a filled record: CRC-16/CCITT (polynomial 0x1021,
// start value 0xFFFF, no reflection, no final xor) of the bytes of the
// name (0..24), the program tag (27..30) and the point net and address
// (33..42), in that order. The reserved word and the check field itself
// take no part, so the value changes with every field that identifies the
// user's record and with nothing else.
std::uint16_t user_check_value(const user_bytes& record);

user_bytes user_file_bytes(std::string_view user_name, const fido_address& address, std::uint16_t point_net);
std::string areas_file_bytes(const std::array<std::string, area_count>& areas);
std::vector<std::uint8_t> access_file_bytes();
std::string bag_id(std::string_view board_id, char node);

// The step: writes the four files into the current directory, each after
// its status text, as replacements of the run's unit of work (they take
// the old files' places only when the whole mailbag is done), and the
// conference table Confs%c.Kyr when the mailbag has one (an old one is
// deleted with the commit otherwise); fatal error 1 when one cannot be
// created, 3 when one cannot be written.
void write_control_files(files::unit_of_work& work, char node, const config_values& config,
                         const control_data& control);

}  // namespace dov::qwk
