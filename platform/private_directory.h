// Private scratch directories: where an archive is unpacked out of the
// user's way.
#pragma once

#include <string>

namespace dov::files {

// A new directory of a hidden, unused name (a dot-name, so no search of the
// package sees it) under `parent` ("" is the current directory, else it
// ends with '/'), open to its owner only. Its path with a trailing '/', or
// "" when it cannot be made.
std::string make_private_directory(const std::string& parent);

// Removes a directory and everything in it (links are removed, never
// followed). Quietly does what it can.
void remove_tree(const std::string& directory);

}  // namespace dov::files
