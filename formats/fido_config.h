// The FidoNet keys of the reader's "Config.Kyr", read by Pkt2Kyr and
// Kyr2Pkt. Each key begins a line, letters compared without regard to
// case, a later line overriding an earlier one:
//   Name <text>              the user's name (as the mail is addressed)
//   Address z:n/f[.p]        our own address
//   Pointnet <number>        the net our uplink gives its points (3-D)
//   Boss z:n/f[.p]           the uplink
//   Origin <text>            the text of our origin lines
//   Area <TAG> [<name>]      the n-th such line fixes echo area n
//   DOV_EchoStat <file>      the echo log, one line per message converted
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.h"
#include "formats/fido_packet.h"

namespace dov::fido {

constexpr const char* config_file_name = "Config.Kyr";
constexpr std::size_t config_line_limit = 79;
constexpr std::size_t max_echo_areas = 255;
constexpr std::size_t area_name_limit = 30;
constexpr std::size_t area_tag_limit = 60;
constexpr std::size_t origin_text_limit = 67;
constexpr std::size_t user_name_limit = 35;
constexpr std::size_t echo_log_limit = 66;

struct area_line {
  std::string tag;   // as written; tags are compared in upper case
  std::string name;  // at most 30 characters; the tag when none is given
};

struct fido_config {
  std::string name;
  std::optional<address> own;
  bool own_malformed = false;
  std::optional<std::uint16_t> point_net;
  bool point_net_malformed = false;
  std::optional<address> boss;
  bool boss_malformed = false;
  std::optional<std::string> origin;
  std::vector<area_line> areas;
  bool areas_malformed = false;  // a line without a tag, a tag given twice, more than 255
  std::string echo_log;          // "" = none (also for a name with one of " *+,;>?|")
};

// One line, its line end included or not.
void apply_config_line(fido_config& config, std::string_view line);
// Every line of the file's bytes, in order (lines cut at 79 characters).
fido_config parse_config(std::string_view bytes);

// The path of the configuration: "Config.Kyr" where every program looks
// for its configuration (files::find_config; `program_directory`, "" or
// ending with '/', last); "" when none is an ordinary file.
std::string find_config(const std::string& program_directory);

struct loaded_config {
  std::string path;         // "" when there is none: the keys are then missing
  fido_config config;
  bool unreadable = false;  // it is there and cannot be read
  // The name an error about it shows.
  std::string detail() const { return path.empty() ? std::string(config_file_name) : path; }
};
loaded_config load_config(const std::string& program_directory);

// What a program cannot do without.
struct config_needs {
  bool name = false;   // a Name line
  bool areas = false;  // well-formed Area lines
};
// The first fault as the code of its error: cannot_read for a file that
// cannot be read, no_name_line, no_address_line (none, malformed, or a
// malformed Boss line), no_pointnet_line (malformed), no_area_line.
std::optional<error::code> config_fault(const loaded_config& c, config_needs needs);

}  // namespace dov::fido
