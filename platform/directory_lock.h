// One run at a time in a directory: an exclusive advisory lock (flock) on
// the directory itself, held until the program ends. Taken before any file
// there is touched, so a second run can stop without changing anything; a
// killed run releases it with its last file descriptor.
#pragma once

#include <string>

namespace dov::files {

class directory_lock {
 public:
  enum class result {
    locked,      // this run holds the directory
    busy,        // another run holds it
    unavailable  // the directory cannot be opened, or its file system has
                 // no locks: the run goes on without one
  };

  directory_lock() = default;
  ~directory_lock();
  directory_lock(const directory_lock&) = delete;
  directory_lock& operator=(const directory_lock&) = delete;

  // Never waits. "" is the current directory. Children started later do
  // not inherit the lock.
  result acquire(const std::string& dir);
  void release();

 private:
  int fd_ = -1;
};

}  // namespace dov::files
