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

// What a killed run left in the journal `journal` undone or finished
// (unit_of_work::recover); fatal error 3 with the journal's name when it
// cannot be. A file the journal names that is not the one the killed run
// used is left as it is, and a line on standard error says so (without a
// terminal, as the fatal box's lines go there).
void recover_or_stop(const std::string& journal);

// lock_directory(dir), then recover_or_stop(journal) (a path in that
// directory).
void lock_and_recover(const std::string& dir, const std::string& journal);

}  // namespace dov
