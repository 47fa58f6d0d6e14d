// The converter's keys in "Config.Dov" or the reader's "Config.Kyr".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/user_record.h"  // fido_address
#include "qwk2kyr/text_reader.h"

namespace dov::qwk {

constexpr std::uint16_t default_point_net = 30027;
constexpr std::size_t max_echo_log_name = 66;

struct config_values {
  fido_address address;
  std::uint16_t point_net = default_point_net;
  std::string echo_log;  // "" = no echo log
  std::uint16_t message_limit = 65535;
};

// Reads every line of the file into `values` (which holds the defaults
// and the start-up message limit). Unknown lines are ignored; a later line
// overrides an earlier one; "DOV_Limit " counts only while the limit is
// still 65535, so a limit given on the command line stays.
void read_config(byte_source& source, config_values& values);
// One line (a piece of at most 79 bytes, its line end included).
void apply_config_line(std::string_view line, config_values& values);

// "z:n/f.p", optionally followed by "@domain"; missing fields are 0.
fido_address parse_address(std::string_view text);
// The echo log name of a "DOV_EchoStat " line, "" when it is unusable.
std::string parse_echo_log(std::string_view line);

// The configuration files looked for, in order: "Config.Dov" in the
// current directory, then "Config.Kyr" where every program looks for its
// configuration (files::find_config, the program directory last). The
// first that opens is read; none gives the defaults.
// Returns the path read, "" when none.
std::string load_config(const std::string& program_dir, config_values& values);

}  // namespace dov::qwk
