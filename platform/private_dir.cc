#include "platform/private_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/ending_signals.h"
#include "platform/files.h"

namespace dov::files {
namespace {

// Deep enough for any archive's folders; a deeper tree is left in part
// rather than recursing without end.
constexpr int max_depth = 32;

// Empties the directory open as `dir_fd`. Only system calls that are safe
// in a signal handler: the exit path and the signal path are one code.
// What cannot be removed stays; the caller's rmdir then tells.
void empty_directory(int dir_fd, int depth) {
  // Removing entries while reading the directory may make the reading
  // skip some, so it is read again until a pass removes nothing.
  for (bool removed_some = true; removed_some;) {
    removed_some = false;
    if (::lseek(dir_fd, 0, SEEK_SET) != 0) return;
    alignas(dirent64) char buffer[4096];
    for (;;) {
      const ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        unsigned short length = 0;
        std::memcpy(&length, buffer + at + offsetof(dirent64, d_reclen), sizeof length);
        const char* name = buffer + at + offsetof(dirent64, d_name);
        at += length;
        if (length == 0) return;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (::unlinkat(dir_fd, name, 0) == 0) {
          removed_some = true;
          continue;
        }
        if (errno != EISDIR || depth >= max_depth) continue;
        const int sub = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        empty_directory(sub, depth + 1);
        ::close(sub);
        if (::unlinkat(dir_fd, name, AT_REMOVEDIR) == 0) removed_some = true;
      }
    }
  }
}

bool remove_tree(const char* dir) {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  empty_directory(fd, 0);
  ::close(fd);
  return ::rmdir(dir) == 0 || errno == ENOENT;
}

// The directory to remove at the end, kept where a signal handler can
// read it: a fixed buffer, filled before it is armed.
char exit_dir[PATH_MAX];
volatile sig_atomic_t exit_dir_armed = 0;

void remove_exit_dir() {
  if (!exit_dir_armed) return;
  exit_dir_armed = 0;
  remove_tree(exit_dir);
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(remove_exit_dir);
  platform::on_ending_signal(remove_exit_dir);
}

}  // namespace

std::string make_private_directory(const std::string& prefix) {
  std::vector<char> name(prefix.begin(), prefix.end());
  for (char c : std::string_view("XXXXXX")) name.push_back(c);
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) return {};
  return std::string(name.data());
}

void remove_stale_private_directories(const std::string& prefix) {
  const std::string parent = directory_part(prefix);
  const std::string base = prefix.substr(parent.size());
  DIR* d = ::opendir(parent.empty() ? "." : parent.c_str());
  if (d == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() == base.size() + 6 && name.substr(0, base.size()) == base) stale.push_back(parent + std::string(name));
  }
  ::closedir(d);
  for (const std::string& path : stale) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) remove_tree(path.c_str());
  }
}

void remove_directory_at_exit(const std::string& dir) {
  if (dir.size() >= sizeof exit_dir) return;
  exit_dir_armed = 0;
  std::memcpy(exit_dir, dir.c_str(), dir.size() + 1);
  install_once();
  exit_dir_armed = 1;
}

bool remove_directory_tree(const std::string& dir) { return remove_tree(dir.c_str()); }

bool holds_only_plain_files(const std::string& dir) {
  std::vector<dir_entry> entries;
  if (!list_directory(dir, entries)) return false;
  for (const dir_entry& e : entries) {
    struct stat st{};
    if (::lstat((dir + "/" + e.name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  return true;
}

}  // namespace dov::files
