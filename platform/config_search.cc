/*
 * Lists the places a configuration file may lie in and probes them in turn, so an earlier
 * directory hides a file of the same name in later ones.
 */
#include "platform/config_search.h"

#include <cstdlib>

#include "platform/files.h"

namespace dov::files {

std::vector<std::string> config_directories(const std::string& program_directory) {
  std::vector<std::string> dirs{""};
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (xdg != nullptr && xdg[0] == '/') dirs.push_back(std::string(xdg) + "/dov/");
  else if (home != nullptr && home[0] != '\0') dirs.push_back(std::string(home) + "/.config/dov/");
  dirs.emplace_back("/etc/dov/");
  if (!program_directory.empty()) dirs.push_back(program_directory);
  return dirs;
}

std::string find_config(const std::string& name, const std::string& program_directory) {
  for (const std::string& dir : config_directories(program_directory)) {
    // Without a match resolve returns the joined path unchanged, so the check on the next line
    // decides.
    const std::string found = resolve(dir + name);
    if (is_ordinary_file(found)) return found;
  }
  return "";
}

}  // namespace dov::files
