// Where the programs find their configuration files (Config.Kyr,
// CONFIG.KWL, the gateway's configuration): the same places, in the same
// order, for every program.
#pragma once

#include <string>
#include <vector>

namespace dov::files {

// The directories looked in, in order, each "" (the current directory) or
// ending with '/': the current directory, $XDG_CONFIG_HOME/dov/ (or
// ~/.config/dov/ when XDG_CONFIG_HOME is unset, empty or not absolute;
// left out without a home), /etc/dov/, then `program_directory` (the
// program's own, "" or ending with '/'; left out when "").
std::vector<std::string> config_directories(const std::string& program_directory);

// The first of those directories that holds an ordinary file named `name`
// (letter case ignored): its path, "" when none does.
std::string find_config(const std::string& name, const std::string& program_directory);

// The order as the help texts and manual pages state it.
constexpr const char* config_search_order =
    "the current directory, $XDG_CONFIG_HOME/dov (~/.config/dov), /etc/dov, then beside the program";

}  // namespace dov::files
