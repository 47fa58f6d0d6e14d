// The editor's configuration files, CONFIG.KYR and CONFIG.KWL.
//
// A file is read in pieces of at most 79 characters, each up to and
// including its line end; a longer line gives several pieces, each
// treated as a line of its own. A piece is compared with the keywords in
// table order, a keyword matching when the piece begins with exactly its
// characters, letter case included; the first match decides and other
// pieces are ignored. Reading stops as soon as a read meets the end of
// the file, so a last line without a line end is not taken.
#pragma once

#include <string>
#include <string_view>

#include "editor/library.h"
#include "editor/settings.h"

namespace dov::kwil {

constexpr const char* config_kyr = "CONFIG.KYR";
constexpr const char* config_kwl = "CONFIG.KWL";

// Reads one configuration file, found where every program looks for one
// (files::find_config: the current directory, the user's and the system's
// configuration directories, beside the program; letter case ignored). Sets text_limit to 65500 first, and
// message_pause to 3 when the file is missing or sets no pause.
void read_config(const std::string& name, settings& set, library& lib);
// Applies one piece of a configuration file (without its line end or
// with it: both are the same).
void apply_config_line(std::string_view line, settings& set, library& lib);
// The configuration of a run: CONFIG.KYR, then CONFIG.KWL, then the text
// limit brought into 1..65500.
void read_configuration(settings& set, library& lib);

}  // namespace dov::kwil
