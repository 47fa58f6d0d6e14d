// The reader's configuration file "Config.Kyr" as Kyr2Rep and UnPost read
// it: the directory of the reply packet, the archiver and the text options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dov::config {

constexpr const char* config_file_name = "Config.Kyr";
constexpr std::size_t config_line_limit = 79;   // line buffer of 80 bytes
constexpr std::size_t config_read_limit = 1 << 20;  // far more than any reader's settings
constexpr std::size_t bundle_path_limit = 80;
constexpr std::uint16_t wrap_width_normal = 77;
constexpr std::uint16_t wrap_width_qwk72 = 72;

// One row of the archiver table: the programs (DOS names without ".Exe")
// and the switches text each is run with.
struct archiver_row {
  std::string pack_program = "PKZip";
  std::string pack_switches = "-m";
  std::string unpack_program = "PKUnZip";
  std::string unpack_switches = "-o";

  bool operator==(const archiver_row&) const = default;
};

struct kyr_config {
  std::string bundle_path;        // "" or ends with '/' (or ':')
  archiver_row archiver;
  std::uint16_t wrap_width = wrap_width_normal;
  bool names_proper = false;      // DOV_QwkLow
  bool names_upper = false;       // DOV_QwkUp
};

// Applies one "Packer " line (key included) to the archiver row: the first
// row of the table whose name the line contains, case-sensitively, changes
// the fields it names; a line naming none changes nothing.
void apply_packer_line(archiver_row& row, std::string_view line);

// The value of a "BundlePath " line (key included): the rest of the line
// trimmed and cut to 80 characters; empty when it holds one of " *+,;>?|";
// otherwise ended with '/' unless it ends with '/' or ':'.
std::string bundle_path_value(std::string_view line);

// Applies every line of a configuration text (the file's bytes) in order to
// `config`.
void apply_config_text(kyr_config& config, std::string_view bytes);

// Reads "Config.Kyr" (its first 1 MiB) found where every program looks
// for its configuration (files::find_config, the program directory last);
// the defaults when there is none.
kyr_config load_config(const std::string& program_directory);

}  // namespace dov::config
