/*
 * Ties an exclusive flock to one open directory descriptor: acquire stores it in fd_ once locked,
 * and release, which the destructor also calls, closes it.
 */
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace dov::files {

directory_lock::~directory_lock() { release(); }

directory_lock::result directory_lock::acquire(const std::string& dir) {
  // A lock held before is given up even if the new one fails.
  release();
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return result::unavailable;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Read before close, which may change errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? result::busy : result::unavailable;
  }
  fd_ = fd;
  return result::locked;
}

void directory_lock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
  fd_ = -1;
}

}  // namespace dov::files
