// Files written whole or not at all, and private scratch directories.
//
// A new content is written under a hidden temporary name in the target's
// own directory and flushed to the disk; only then is it renamed over the
// target, in one step. A run that stops before the rename leaves the old
// file as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace dov::files {

// Writes `bytes` into a new file of a hidden name ("." first, so no search
// of the package sees it) in the directory of `target`, flushed to the disk
// (fdatasync). Its mode is the old target's, else what a created file
// gets. The temporary's path, or "" when it cannot be written whole
// (nothing is left behind then).
std::string write_temporary(const std::string& target, std::string_view bytes);

// Renames `temporary` over `target` and flushes the directory. An existing
// target (found without regard to case) keeps its name on disk; a new one
// is named under `nc`. False when the rename fails (the temporary is then
// removed and the target is as it was).
bool put_in_place(const std::string& temporary, const std::string& target, name_case nc);

// write_temporary, then put_in_place.
bool replace_file(const std::string& target, std::string_view bytes, name_case nc);

// A new directory of a hidden, unused name under `parent` ("" is the
// current directory), readable by its owner only; its path with a trailing
// '/', or "" when it cannot be made.
std::string make_private_directory(const std::string& parent);

// Removes a directory and everything in it (links are removed, never
// followed). Quietly does what it can.
void remove_tree(const std::string& directory);

}  // namespace dov::files
