// What Kyr2Rep settles at start-up and every later step uses unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "common/version.h"
#include "formats/conference_map.h"
#include "formats/kyr_config.h"
#include "formats/mailbag_format.h"
#include "formats/user_record.h"

namespace dov::kyr2rep {

struct run_settings {
  bool started_by_reader = false;
  std::string program_directory;  // "" or ends with '/'
  std::string mail_directory;     // "" (the current directory) or ends with '/'
  char node = '1';
  std::uint8_t screen_attribute = 0x0B;
  user_fields user;
  mailbag::board_header board;
  config::kyr_config config;
  // The mailbag's conference table: the board conference of each area.
  formats::conference_map conferences;
};

// The reply texts "%u.Msg" as DOS finds them: names of one or two characters.
constexpr const char* reply_text_wildcard = "??.Msg";

// Names derived from the settings.
std::string user_file_path(const run_settings& s);     // mail directory + "User%c.Kyr"
std::string mailbag_file_path(const run_settings& s);  // mail directory + "Bat%cMail.Kyr"
std::string reply_text_pattern(const run_settings& s); // mail directory + "??.Msg"
std::string message_file_name(const run_settings& s);  // board identifier + ".Msg", current directory
std::string packet_path(const run_settings& s);        // bundle path + board identifier + ".REP"

// What the run is doing to the message file, kept beside it (a dot-file of
// the current directory, under the run's lock) so that the next run can
// undo what a killed one left half done.
constexpr const char* journal_name = ".KYR2REP.JNL";

// The directory the archiver packs in, a new one each run in the current
// directory (left alone by the DEL lines and the pickers, which pass over
// names beginning with '.').
constexpr const char* staging_prefix = ".DOV-PACK-";

}  // namespace dov::kyr2rep
