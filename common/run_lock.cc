/*
 * Claims a directory for the whole run and then settles what a stopped run left in its journal. A
 * busy directory or a failed recovery ends the program through fatal_error.
 */
#include "common/run_lock.h"

#include <cstdio>
#include <deque>
#include <vector>

#include "common/fatal_error.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/unit_of_work.h"

namespace dov {

void lock_directory(const std::string& dir) {
  // Held until the program ends; a second directory gets a lock of its own.
  static std::deque<files::directory_lock> held;
  // A deque does not move its elements when it grows at the end, so locks already held stay where
  // they are.
  files::directory_lock& lock = held.emplace_back();
  // Only busy stops the run; with any other result it goes on.
  if (lock.acquire(dir) == files::directory_lock::result::busy)
    fatal_error(error::not_allowed_to_write, dir.empty() ? files::current_directory() : dir);
}

void recover_or_stop(const std::string& journal) {
  std::vector<std::string> left_alone;
  if (!files::unit_of_work::recover(journal, &left_alone)) fatal_error(error::cannot_write, journal);
  if (terminal::output_is_terminal()) return;
  for (const std::string& path : left_alone)
    std::fprintf(stderr, "%s changed since the run that was stopped: left as it is\n", path.c_str());
}

void lock_and_recover(const std::string& dir, const std::string& journal) {
  // The lock comes first: recovery changes files that another run could still be working on.
  lock_directory(dir);
  recover_or_stop(journal);
}

}  // namespace dov
