/*
 * Gives file operations names that ignore letter case on a file system that may not. Functions
 * that look for an existing entry pass the path through resolve and make the system call on the
 * result. Only the last component is matched this way; the directories before it must be spelled
 * exactly. create and open_append name new files through creation_path, which can also remove
 * entries that differ only in case. Failures come back as null, false or a like value, often with
 * the reason in errno.
 */
#include "platform/files.h"

#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/ascii_case.h"

namespace dov::files {

// PATH_MAX counts the terminating NUL, max_path_length does not.
static_assert(max_path_length + 1 == PATH_MAX, "max_path_length follows the platform");
namespace {

// The directory to open for a path's directory part ("" is the current one).
std::string dir_for_open(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

// The view points into the caller's string, which must outlive it. A path ending in '/' gives an
// empty view.
std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Names of a directory except "." and "..", sorted in byte order.
bool read_names(const std::string& dir, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(dir_for_open(dir).c_str());
  if (d == nullptr) return false;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(d);
  // readdir promises no order; sorting makes lookups and listings come out the same each time.
  std::sort(names.begin(), names.end());
  return true;
}

// lstat does not follow links, so a dangling link counts as an entry.
bool entry_exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Judges the entry itself: a link is not special here, even if it points to a device.
bool special_entry(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

bool is_link(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// '?' matches one character, or nothing once the name's part has ended;
// '*' matches whatever is left of the part.
bool part_match(std::string_view pattern, std::string_view name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') continue;
    if (i >= name.size() || ascii_lower(p) != ascii_lower(name[i])) return false;
  }
  return name.size() <= pattern.size();
}

// Only the last dot divides: "a.b.c" gives "a.b" and "c". A name without a dot has an empty
// extension.
void split_at_last_dot(std::string_view s, std::string_view& base, std::string_view& ext) {
  const std::size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

}  // namespace

// An exact match wins without reading the directory. When nothing matches, or the directory cannot
// be read, the path comes back unchanged, so the caller's own system call meets the missing name.
// With "CONFIG.KYR" and "Config.Kyr" present, "config.kyr" gives "CONFIG.KYR", as capitals sort
// first.
std::string resolve(const std::string& path) {
  const std::string_view name = last_component(path);
  if (name.empty() || name == "." || name == ".." || entry_exists(path)) return path;
  const std::string dir = directory_part(path);
  std::vector<std::string> names;
  if (!read_names(dir, names)) return path;
  // Sorted, so the first hit is the first in byte order.
  for (const std::string& n : names) {
    if (equal_ignoring_case(n, name)) return dir + n;
  }
  return path;
}

bool is_ordinary_file(const std::string& path) {
  const std::string found = resolve(path);
  const std::string_view name = last_component(found);
  // This also turns away "..", "." and a path ending in '/', before stat is asked.
  if (name.empty() || name.front() == '.') {
    errno = ENOENT;  // a hidden name is no file here
    return false;
  }
  struct stat st{};
  if (::stat(found.c_str(), &st) != 0) return false;  // errno from stat
  if (S_ISREG(st.st_mode)) return true;
  // A directory says so; a pipe or device has no reason of its own.
  errno = S_ISDIR(st.st_mode) ? EISDIR : 0;
  return false;
}

bool is_directory(const std::string& path) {
  struct stat st{};
  return ::stat(resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) { return entry_exists(resolve(path)); }

// Stricter than is_ordinary_file about links: lstat makes a link to a file fail here. A hidden
// name, on the other hand, passes.
bool is_plain_file(const std::string& path) {
  struct stat st{};
  return ::lstat(resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The path is used as spelled, without resolve, and an entry already holding that name makes mkdir
// fail.
bool make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

bool is_special(const std::string& path) { return special_entry(resolve(path)); }

std::FILE* open_read(const std::string& path) {
  // O_NONBLOCK: a pipe of that name is opened without waiting for a
  // writer (it then reads as empty); reads block again afterwards.
  const int fd = ::open(resolve(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // DOS opens no directory as a file; reads of one fail here.
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  // A successful fdopen hands the descriptor to the stream, and fclose closes it; after a failure
  // it must be closed here.
  if (f == nullptr) ::close(fd);
  return f;
}

// Gives the path under which a new file is to be made. For a package file only the name is put in
// capitals: "out/Config.kyr" becomes "out/CONFIG.KYR". With remove_twin set the call changes the
// directory, so ask for it only when the file is about to be created.
std::string creation_path(const std::string& path, name_case nc, bool remove_twin) {
  const std::string dir = directory_part(path);
  std::string name(last_component(path));
  if (nc == name_case::package) name = ascii_upper(name);
  if (name.empty()) return path;
  if (remove_twin) {
    std::vector<std::string> names;
    if (read_names(dir, names)) {
      for (const std::string& n : names) {
        // An entry spelled exactly like the new name stays; opening it for writing empties it in
        // place.
        if (n == name || !equal_ignoring_case(n, name)) continue;
        const std::string twin = dir + n;
        struct stat st{};
        // A directory of that name is not a file to replace; creating then
        // fails or makes a second entry, as the file system decides. A
        // device, pipe or socket is never removed.
        if (::lstat(twin.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) ::unlink(twin.c_str());
      }
    }
  }
  return dir + name;
}

std::FILE* create(const std::string& path, name_case nc) {
  if (is_special(path)) {
    errno = special_file_error;
    return nullptr;
  }
  const std::string target = creation_path(path, nc, true);
  // Checked again because the target may be another entry than the one first found: "Prn" can be a
  // regular file while "PRN" is a pipe, on which fopen would wait for a reader.
  if (special_entry(target)) {
    errno = special_file_error;
    return nullptr;
  }
  // Without this, fopen would follow the link and empty the file it points to.
  if (nc == name_case::package && is_link(target)) ::unlink(target.c_str());
  return std::fopen(target.c_str(), "wb");
}

std::FILE* open_append(const std::string& path, name_case nc) {
  const std::string found = resolve(path);
  if (nc == name_case::package && is_link(found)) return nullptr;
  if (special_entry(found)) {
    errno = special_file_error;
    return nullptr;
  }
  // An existing file keeps the spelling it has; only a new one gets its name from creation_path.
  if (entry_exists(found)) return std::fopen(found.c_str(), "ab");
  return std::fopen(creation_path(path, nc, true).c_str(), "ab");
}

// Mode "r+b" neither creates nor empties a file, so a missing one gives null.
std::FILE* open_update(const std::string& path) { return std::fopen(resolve(path).c_str(), "r+b"); }

// Follows links. An empty file gives 0, so a failure is told apart by -1.
std::int64_t file_size(const std::string& path) {
  struct stat st{};
  return ::stat(resolve(path).c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::optional<dos_time> modification_time(const std::string& path) {
  struct stat st{};
  if (::stat(resolve(path).c_str(), &st) != 0) return std::nullopt;
  const std::time_t t = st.st_mtime;
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) return std::nullopt;
  dos_time out;
  // The tm structure counts years from 1900 and months from 0: 95 and 11 become 1995 and 12.
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  return out;
}

// unlink takes away a link itself, not the file it points to.
bool remove(const std::string& path) { return ::unlink(resolve(path).c_str()) == 0; }

bool removable(const std::string& path) {
  const std::string found = resolve(path);
  struct stat st{};
  if (::lstat(found.c_str(), &st) != 0) return false;
  const std::string dir = directory_part(found);
  const char* d = dir.empty() ? "." : dir.c_str();
  // Removing a name changes the directory, not the file, so the directory's permissions count and
  // the file's own do not.
  if (::access(d, W_OK | X_OK) != 0) return false;
  // In a sticky directory (/tmp) only the owner of the file or of the
  // directory may remove it.
  struct stat dir_st{};
  if (::stat(d, &dir_st) != 0) return false;
  const uid_t me = ::geteuid();
  return !(dir_st.st_mode & S_ISVTX) || me == 0 || st.st_uid == me || dir_st.st_uid == me;
}

bool rename(const std::string& from, const std::string& to) {
  // An existing target under other letter case is the one replaced, so the
  // directory keeps one entry of that name.
  const std::string target = resolve(to);
  if (special_entry(target)) {
    errno = special_file_error;
    return false;
  }
  return std::rename(resolve(from).c_str(), target.c_str()) == 0;
}

// Base and extension are matched apart, as DOS does. "*.*" therefore matches "README" too, whose
// extension is empty, while "*" alone matches only names with an empty extension.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::string_view pattern_base, pattern_ext, name_base, name_ext;
  split_at_last_dot(pattern, pattern_base, pattern_ext);
  split_at_last_dot(name, name_base, name_ext);
  return part_match(pattern_base, name_base) && part_match(pattern_ext, name_ext);
}

std::vector<std::string> find_files(const std::string& pattern) {
  std::vector<std::string> found;
  const std::string dir = directory_part(pattern);
  const std::string_view mask = last_component(pattern);
  if (mask.empty()) return found;
  std::vector<std::string> names;
  if (!read_names(dir, names)) return found;
  for (const std::string& n : names) {
    if (!wildcard_match(mask, n)) continue;
    const std::string full = dir + n;
    struct stat st{};
    // Links to regular files are found as well, since stat follows them. Hidden names are left out
    // whatever the mask.
    if (n.front() != '.' && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(full);
  }
  return found;
}

bool list_directory(const std::string& dir, std::vector<dir_entry>& out) {
  out.clear();
  std::vector<std::string> names;
  if (!read_names(dir, names)) return false;
  std::string prefix = dir;
  // An empty directory name stays empty, so that the names are looked up in the current directory
  // and not in the root.
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  for (std::string& n : names) {
    struct stat st{};
    // A link to a directory counts as one; an entry whose stat fails is still listed, as no
    // directory.
    const bool is_dir = ::stat((prefix + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back(dir_entry{std::move(n), is_dir});
  }
  return true;
}

bool list_names(const std::string& dir, std::vector<std::string>& out) {
  if (read_names(dir, out)) return true;
  out.clear();
  return false;
}

std::int64_t free_space() {
  struct statvfs vfs{};
  if (::statvfs(".", &vfs) != 0) return -1;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize, so the product is
  // in bytes.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

std::string current_directory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // The buffer doubles from 4096 bytes while the path does not fit; the last try is made with 2
    // MiB.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

// The slash is kept, so that this and name_part joined give the path again: "a/b" splits into "a/"
// and "b", and "b" into "" and "b".
std::string directory_part(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string name_part(std::string_view path) { return std::string(last_component(path)); }

std::string absolute_path(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path : current_directory() + "/" + path;
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat sa{}, sb{};
  if (::stat(a.empty() ? "." : resolve(a).c_str(), &sa) != 0) return false;
  if (::stat(b.empty() ? "." : resolve(b).c_str(), &sb) != 0) return false;
  // An inode number is unique only within its device, so both must agree. Hard links to one file
  // compare equal.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// write may take only part of the bytes, so the rest is offered again until none is left. A result
// of 0 counts as failure, or the loop might never end. The descriptor stays open for the caller.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool sync_file(const std::string& path) {
  const std::string found = resolve(path);
  // O_NONBLOCK keeps a pipe of that name from holding up the open before fstat can reject it.
  const int fd = ::open(found.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fdatasync(fd) == 0;
  ::close(fd);
  // Syncing the file secures its contents but not necessarily its name; a name just created or
  // renamed lies in the directory, which needs its own fsync.
  if (ok) {
    const std::string dir = directory_part(found);
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dfd >= 0 && ::fsync(dfd) == 0;
    if (dfd >= 0) ::close(dfd);
  }
  return ok;
}

// Links are followed, so a dangling one is missing here although exists reports it.
entry_kind kind_of(const std::string& path) {
  struct stat st{};
  if (::stat(resolve(path).c_str(), &st) != 0) return entry_kind::missing;
  if (S_ISREG(st.st_mode)) return entry_kind::regular;
  if (S_ISDIR(st.st_mode)) return entry_kind::directory;
  return entry_kind::special;
}

// Follows links one at a time, so that each step can ignore letter case. The path returned is the
// first that is no link, and nothing need exist there.
std::optional<std::string> link_destination(const std::string& path) {
  constexpr int most_links = 40;  // the kernel's own limit for a path
  std::string at = resolve(path);
  // The 41 rounds allow for 40 links and a last look at what they lead to; a ring of links runs
  // out of rounds.
  for (int n = 0; n <= most_links; ++n) {
    if (!is_link(at)) return at;
    std::string target(max_path_length + 1, '\0');
    const ssize_t len = ::readlink(at.c_str(), target.data(), target.size());
    if (len < 0) return std::nullopt;
    // readlink cuts a long target without an error, so a full buffer is taken as cut.
    if (static_cast<std::size_t>(len) >= target.size()) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(len));
    // A relative target starts from the link's own directory: link "a/b" holding "c/d" leads to
    // "a/c/d".
    at = resolve(target.front() == '/' ? target : directory_part(at) + target);
  }
  errno = ELOOP;
  return std::nullopt;
}

std::FILE* create_unique(const std::string& dir, const std::string& stem, const std::string& like,
                         std::string& made) {
  static constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One generator for each thread, so calls from several threads need no lock.
  thread_local std::mt19937 pick{std::random_device{}()};
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    made = dir + stem;
    for (int i = 0; i < 6; ++i) made += letters[pick() % letters.size()];
    // 0666: the kernel takes the umask away, as for any new file.
    fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // O_EXCL guarantees that the name is new, not the random letters; a taken name brings another
    // try, any other error ends the search.
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  struct stat st{};
  if (!like.empty() && ::stat(resolve(like).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Owner and group first: a change of owner may clear set-id bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not permitted (someone else's file): the new one is the caller's,
      // as any file it writes.
    }
    // A file system without modes (a FAT stick) refuses the change,
    // which does no harm.
    (void)::fchmod(fd, st.st_mode & 07777);
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    // close and unlink may overwrite errno, so the reason fdopen gave is put back after them.
    const int err = errno;
    ::close(fd);
    ::unlink(made.c_str());
    errno = err;
  }
  return f;
}

// Returns 0 or the errno of the first failure. The path is used as spelled, without resolve.
int write_new_file(const std::string& path, std::string_view bytes) {
  // O_EXCL: whatever holds the name (even a dangling link) is left alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands for it and the loop ends.
    if (n <= 0) error = n < 0 ? errno : EIO;
    else bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // Some file systems report a failed write only at close; an earlier error takes precedence.
  if (::close(fd) != 0 && error == 0) error = errno;
  // Reached only when this call made the file, so an older file is not deleted and no partial one
  // is left behind.
  if (error != 0) ::unlink(path.c_str());
  return error;
}

}  // namespace dov::files
