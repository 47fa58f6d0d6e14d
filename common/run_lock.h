// One run of a converter at a time per directory.
#pragma once

#include <string>

namespace dov {

// Takes the exclusive lock on `dir` ("" is the current directory) for the
// rest of the program, before any file there is touched. When another run
// holds it: fatal error 23 with the directory's name (the current
// directory's full path for ""), nothing changed. A directory that cannot
// be locked at all (no locks on its file system) is used without one.
void lock_directory(const std::string& dir);

// lock_directory(dir), then what a killed run left in the journal
// `journal` (a path in that directory) undone (unit_of_work::recover);
// fatal error 3 with the journal's name when it cannot be.
void lock_and_recover(const std::string& dir, const std::string& journal);

}  // namespace dov
