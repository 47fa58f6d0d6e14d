// The run settings of one conversion, taken from the argument vector (or
// the reader's built-in values) and completed by the configuration.
#pragma once

#include <cstdint>
#include <string>

#include "common/converter_args.h"
#include "common/version.h"
#include "formats/mailbag_format.h"  // node_name()

namespace dov::qwk {

constexpr std::uint16_t no_message_limit = 65535;

struct run_settings {
  std::string program_path;  // argument 0
  std::string source_path;   // argument 1, kept whole
  char node = '1';
  bool append = false;     // the append argument was 1
  bool mark_read = false;  // the read argument was 1
  std::uint8_t screen_attribute = 0x07;
  std::uint16_t message_limit = no_message_limit;
  bool started_by_reader = false;
  std::string program_dir;  // with its trailing '/', "" when none
  std::string packet_dir;   // "" for the current directory
  std::string packed_source;  // the packed packet as given; "" when unpacked
};

// The packet as the user named it, for texts that tell the user what to
// run again: the packed packet, else the packet directory followed by the
// name.
inline std::string packet_as_given(const run_settings& s, const std::string& unpacked) {
  return s.packed_source.empty() ? unpacked : s.packed_source;
}

// Settings from the arguments; `own_path` is the running program's path,
// whose directory is the program directory.
run_settings make_run_settings(const converter_args& args, const std::string& own_path);

// Packet files: the packet directory followed by the name.
inline std::string packet_file(const run_settings& s, const char* name) { return s.packet_dir + name; }

}  // namespace dov::qwk
