/*
 * Makes uniquely named work directories and removes them with their contents, ignoring errors.
 */
#include "platform/private_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace dov::files {

std::string make_private_directory(const std::string& parent) {
  // `parent` is joined as it stands, so "out/" gives "out/.dov-work-" plus six characters.
  const std::string pattern = parent + ".dov-work-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return {};
  return std::string(name.data()) + "/";
}

void remove_tree(const std::string& directory) {
  // A failed make_private_directory returns an empty path.
  if (directory.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace dov::files
