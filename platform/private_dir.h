// A scratch directory of the program's own that is gone again however the
// program ends.
#pragma once

#include <string>

namespace dov::files {

// Makes a new directory `prefix` followed by six random characters (for
// example "./.DOV-PKT-" gives "./.DOV-PKT-a1B2c3"), open to this user only.
// Gives its path, or "" when it cannot be made.
std::string make_private_directory(const std::string& prefix);

// Removes the directories that make_private_directory(prefix) made and a
// killed run left behind (SIGKILL gives no chance to remove them): every
// directory of this user whose name is the prefix's last component and six
// characters more. Call it only with the directory's lock held, so that no
// other run still uses one of them. Links and files of such names stay.
void remove_stale_private_directories(const std::string& prefix);

// Removes `dir` with everything in it when the program ends: at exit()
// (a return from main, fatal_error, a key script running out) and on
// SIGINT, SIGTERM, SIGHUP or SIGQUIT, before the handler that was there
// runs. Links inside are removed, never what they point to. One directory
// per program; a later call replaces the earlier one. Call it after the
// screen is set up, so that the terminal's own signal handling runs after.
void remove_directory_at_exit(const std::string& dir);

// True when every entry of `dir` is a regular file itself: no link (which
// would point outside), directory, device, pipe or socket. For what an
// archiver unpacked there.
bool holds_only_plain_files(const std::string& dir);

// Removes `dir` and everything in it now, as the exit does. False when
// something could not be removed.
bool remove_directory_tree(const std::string& dir);

}  // namespace dov::files
