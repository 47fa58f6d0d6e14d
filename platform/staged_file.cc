/*
 * Replaces a file through a temporary beside it: write_temporary creates, fills and flushes it,
 * then put_in_place renames it over the target and syncs the directory. An empty path signals
 * failure between the two. Each resolves the target itself, one for the old mode, the other for
 * the destination. Scratch directories are made and removed here too.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dov::files {
namespace {

std::string dir_or_current(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may be partial: with 4 of 10 bytes taken, the loop goes on with the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The mode a newly created file gets (0666 less the umask).
mode_t created_mode() {
  // The umask can only be read by setting it, so the next call puts it back; 022 gives mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void sync_directory(const std::string& dir) {
  const int fd = ::open(dir_or_current(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string write_temporary(const std::string& target, std::string_view bytes) {
  const std::string dir = directory_part(target);
  std::string name = dir + ".dov-XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) return {};
  name.assign(buf.data());

  struct stat old{};
  const std::string existing = resolve(target);
  // mkstemp creates the file with mode 0600, hence the explicit mode.
  const mode_t mode =
      ::stat(existing.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : created_mode();
  const bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes) && ::fdatasync(fd) == 0;
  // close stands first in the test so that it runs even after a failed write.
  if (::close(fd) != 0 || !ok) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

bool put_in_place(const std::string& temporary, const std::string& target, name_case nc) {
  const std::string existing = resolve(target);
  struct stat st{};
  // lstat does not follow links, so a dangling link counts as existing.
  const std::string destination =
      ::lstat(existing.c_str(), &st) == 0 ? existing : creation_path(target, nc, false);
  if (std::rename(temporary.c_str(), destination.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  sync_directory(directory_part(destination));
  return true;
}

bool replace_file(const std::string& target, std::string_view bytes, name_case nc) {
  const std::string temporary = write_temporary(target, bytes);
  return !temporary.empty() && put_in_place(temporary, target, nc);
}

std::string make_private_directory(const std::string& parent) {
  std::string name = parent + ".dov-work-XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return {};
  return std::string(buf.data()) + "/";
}

void remove_tree(const std::string& directory) {
  if (directory.empty()) return;
  // With an error_code, remove_all reports file system errors here instead of throwing.
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
}

}  // namespace dov::files
