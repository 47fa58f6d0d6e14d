// Pkt2Kyr's run: the FidoNet packets of the source become a Kyr mailbag
// of the chosen node in the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fido_config.h"
#include "platform/unit_of_work.h"

namespace dov::pkt2kyr {

// What the run must undo after a kill, beside the mailbag (under the
// directory's lock).
constexpr const char* journal_name = ".PKT2KYR.JNL";
constexpr const char* default_pattern = "*.Pkt";

struct run_settings {
  bool started_by_reader = false;
  std::uint8_t screen_attribute = 0x07;
  char node = '1';
  bool append = false;
  bool mark_read = false;
  std::uint16_t message_limit = 65535;
  std::string program_directory;  // "" or ends with '/'
  std::string pattern;            // the source: the packets' directory and wildcard
  std::string config_detail;      // the configuration's path, as errors name it
  fido::fido_config config;
  std::string user_name;          // upper case, blank-padded to 25
};

// The window kit, the argument vector (error 21 without one outside the
// reader; in reader mode "*.Pkt" of the current directory).
run_settings start_up(int argc, const char* const* argv);
void paint_screen(const run_settings& s);
// One run at a time in the mailbag's directory and the packets'; a killed
// run's half-written mailbag undone (error 23, 3).
void lock_directories(const run_settings& s);
// Config.Kyr: error 14 without a Name line, 15 without a proper Address
// line (or with a malformed Boss line), 16 for a malformed Pointnet line,
// 17 for a malformed Area line; the detail is the file's path.
void read_configuration(run_settings& s);
// The packets, in name order: error 1 with the pattern when there is none.
std::vector<std::string> find_packets(const run_settings& s);
// Error 25 with the packets' directory when the current directory's file
// system has less room than the mailbag could take.
void check_disk_space(const run_settings& s, const std::vector<std::string>& packets);

struct run_counts {
  unsigned messages = 0;  // entries in the mailbag
  unsigned to_you = 0;    // of this run
  unsigned unplaced = 0;  // echomail of tags beyond the 255 areas, put in area 0
};
// Converts every packet into the mailbag as one unit of work and deletes
// the packets that went in once it is on the disk; the packet where the
// message limit stopped the run is kept whole (error 22 after the commit).
run_counts convert_packets(run_settings& s, const std::vector<std::string>& packets);

void show_closing(const run_settings& s, const run_counts& counts);

}  // namespace dov::pkt2kyr
