// The converters' output files opened, checked and committed through one
// unit of work, each failure ending the run with its numbered error.
// Everything of the unit is rolled back on the way out of a fatal error.
#pragma once

#include <string>

#include "platform/unit_of_work.h"

namespace dov {

// The file opened through the unit; fatal error 1 with `path` when it
// cannot be (a pipe or device where a file is extended included), or 3 with
// the journal's name when the journal cannot be written.
files::output_file& replace_or_stop(files::unit_of_work& work, const std::string& path, files::name_case nc);
files::output_file& extend_or_stop(files::unit_of_work& work, const std::string& path, files::name_case nc);

// Commits the unit; fatal error 3 with the name of the file that could not
// be written, flushed, closed or put in place (or the journal's, when the
// commit point could not be recorded).
void commit_or_stop(files::unit_of_work& work);

// Fatal error 3 with the file's name.
[[noreturn]] void stop_writing(const files::output_file& f);

// Fatal error 3 with the file's name once anything written to it failed.
inline void stop_if_failed(const files::output_file& f) {
  if (f.failed()) stop_writing(f);
}

}  // namespace dov
