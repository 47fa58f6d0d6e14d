#include "common/run_lock.h"

#include <deque>

#include "common/fatal_error.h"
#include "platform/directory_lock.h"
#include "platform/files.h"
#include "platform/unit_of_work.h"

namespace dov {

void lock_directory(const std::string& dir) {
  // Held until the program ends; a second directory gets a lock of its own.
  static std::deque<files::directory_lock> held;
  files::directory_lock& lock = held.emplace_back();
  if (lock.acquire(dir) == files::directory_lock::result::busy)
    fatal_error(error::not_allowed_to_write, dir.empty() ? files::current_directory() : dir);
}

void lock_and_recover(const std::string& dir, const std::string& journal) {
  lock_directory(dir);
  if (!files::unit_of_work::recover(journal)) fatal_error(error::cannot_write, journal);
}

}  // namespace dov
