/*
 * Turns each failed open or commit of a unit of work into a fatal error, so callers get a usable
 * reference or do not return.
 */
#include "common/checked_output.h"

#include <cerrno>

#include "common/fatal_error.h"

namespace dov {
namespace {

files::output_file& opened_or_stop(files::unit_of_work& work, files::output_file* f, const std::string& path) {
  if (f != nullptr) return *f;
  // Saved before journal_failed() is called, since a later call may overwrite errno.
  const int err = errno;
  if (work.journal_failed()) fatal_error(error::cannot_write, work.journal(), err);
  fatal_error(error::cannot_open, path, err);
}

}  // namespace

files::output_file& replace_or_stop(files::unit_of_work& work, const std::string& path, files::name_case nc) {
  return opened_or_stop(work, work.replace(path, nc), path);
}

files::output_file& extend_or_stop(files::unit_of_work& work, const std::string& path, files::name_case nc) {
  return opened_or_stop(work, work.extend(path, nc), path);
}

void stop_writing(const files::output_file& f) { fatal_error(error::cannot_write, f.name(), f.error()); }

void commit_or_stop(files::unit_of_work& work) {
  // A named file takes precedence; without one, an uncommitted unit is put down to its journal.
  if (const files::output_file* failed = work.commit()) stop_writing(*failed);
  if (!work.committed()) fatal_error(error::cannot_write, work.journal());
}

}  // namespace dov
