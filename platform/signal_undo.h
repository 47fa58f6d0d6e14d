// What an output file would undo, kept where a signal handler can do it:
// when the program is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT (Ctrl-C,
// a closed terminal), the files not yet in place are undone before the
// signal takes its course (output_file.h, unit_of_work.h), so an
// interrupted run leaves the directory as it was, at once. SIGKILL cannot
// be caught: the journal serves there.
//
// A slot is filled whole before it is armed and is only ever disarmed;
// the handler makes system calls only (unlink, ftruncate, truncate).
#pragma once

#include <cstdint>
#include <string>

namespace dov::files::signal_undo {

// -1 when the table is full (the journal still serves then).
int add_remove(const std::string& path);
int add_cut_back(int fd, const std::string& path, std::int64_t length);
// The slot's descriptor is closed: it is cut back by its path.
void closed(int slot);
// Nothing to undo any more (published, undone, or past the commit point).
void drop(int slot);

}  // namespace dov::files::signal_undo
