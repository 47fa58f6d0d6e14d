// DOS file services on a POSIX file system.
//
// Names are found without regard to letter case (the last component of a
// path only: the exact name first, else the first entry in byte order that
// equals it when case is ignored). The separator is '/'.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dov::files {

// The longest path the platform takes (PATH_MAX less its closing zero).
constexpr std::size_t max_path_length = 4095;

// How a file about to be created is named.
enum class name_case {
  package,  // a name the package spells itself: stored in upper case
  as_given  // a name the user typed: kept as typed
};

// The path of an existing entry matching `path` (last component case
// ignored), or `path` unchanged when none exists.
std::string resolve(const std::string& path);
// Regular file (or a link to one) whose name does not begin with '.'.
// These tests, like every call below, find the last component of the path
// without regard to case. When false, errno says why (0 for a pipe or
// device, which has no reason of its own).
bool is_ordinary_file(const std::string& path);
bool is_directory(const std::string& path);
bool exists(const std::string& path);
// A regular file itself, never a link (whatever it points to), any name:
// for what an archiver unpacked, where a link would reach outside.
bool is_plain_file(const std::string& path);
// Makes the directory `path`, open to this user only; false when it
// cannot be made (or is there already).
bool make_directory(const std::string& path);
// A device, pipe or socket of that name (the entry itself, not what a link
// names). The package never replaces, truncates or removes one: a write
// whose target is one is refused with special_file_error, so that
// DOV_VIDEO=/dev/null or a FIFO where a mailbag file goes leaves it as it was.
bool is_special(const std::string& path);
constexpr int special_file_error = ENOTSUP;

// Opens for reading in binary ("rb"), name found case-insensitively. A
// directory is not opened, as on DOS.
std::FILE* open_read(const std::string& path);
// Creates or truncates ("wb"). An existing entry of that name under other
// letter case is replaced; a package name is stored in upper case.
// A symbolic link of a package name is replaced too, never written
// through: an unpacked packet may hold one that points anywhere. A device,
// pipe or socket of that name is left alone: nullptr, errno
// special_file_error.
std::FILE* create(const std::string& path, name_case nc);
// Appends ("ab"), creating the file under the rules of `create` when it
// does not exist. A package name that is a symbolic link is not opened
// (nullptr), for the same reason.
std::FILE* open_append(const std::string& path, name_case nc);
// Reads and writes an existing file ("r+b").
std::FILE* open_update(const std::string& path);
// The path `create` would write to (other-case twin removed first when
// `remove_twin`; a directory, device, pipe or socket of that name is never
// removed).
std::string creation_path(const std::string& path, name_case nc, bool remove_twin);

// Size in bytes, or -1 when the file cannot be found.
std::int64_t file_size(const std::string& path);

struct dos_time {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// Last-written date and time (local time).
std::optional<dos_time> modification_time(const std::string& path);

bool remove(const std::string& path);
// Whether remove(path) would be allowed: the file is there and its
// directory may be written (permissions, a read-only mount). Asked before
// work that must end with the deletion, so it fails before anything else.
bool removable(const std::string& path);
// Replaces an existing target in one atomic step. A target that exists
// under other letter case is the file replaced (it keeps its name on disk).
// A target that is a device, pipe or socket is not replaced: false, errno
// special_file_error.
bool rename(const std::string& from, const std::string& to);

// DOS wildcard match, case ignored: name and pattern split at their last
// '.'; in each part '?' matches one character or nothing at the part's
// end, '*' the rest of the part.
bool wildcard_match(std::string_view pattern, std::string_view name);

// Find first / find next: the ordinary files of the pattern's directory
// whose names match, as full paths (directory part of the pattern + name
// as it lies on disk), in byte order of the names.
std::vector<std::string> find_files(const std::string& pattern);

struct dir_entry {
  std::string name;
  bool directory = false;
};
// Every entry of a directory except "." and "..", in byte order; empty
// and false when it cannot be read.
bool list_directory(const std::string& dir, std::vector<dir_entry>& out);
// The same names alone, without looking at what each entry is (one read
// of the directory, no call per entry: a PATH directory holds thousands).
bool list_names(const std::string& dir, std::vector<std::string>& out);

// Free bytes for unprivileged users on the file system of the current
// directory (f_bavail * f_frsize); -1 when unknown.
std::int64_t free_space();

// Current directory, absolute, without a trailing '/' (except "/").
std::string current_directory();

// Directory part of a path, with its trailing '/' ("" when none).
std::string directory_part(std::string_view path);
// The rest: the last component ("" for a path ending in '/').
std::string name_part(std::string_view path);
// The path from the root: a relative one after the current directory.
std::string absolute_path(const std::string& path);

// Whether two paths ("" is the current directory) name one directory
// entry, however they are spelt (links, "..", letter case of the last
// component). False when either cannot be found.
bool same_entry(const std::string& a, const std::string& b);

// Writes all of `bytes` to the open descriptor `fd`, going on after an
// interrupted or short write; false when a write fails or writes nothing.
bool write_all(int fd, std::string_view bytes);

// Flushes an existing file's data to the disk (fdatasync), then its
// directory (fsync), so a file another program wrote is durable before the
// caller deletes what it was made from. False when either step fails.
bool sync_file(const std::string& path);

// Writes `bytes` into a new file `path` (exactly that name, mode 0600):
// never over anything there, a link or a device included (EEXIST), and
// flushed to the disk before it counts. 0, or the errno of the step that
// failed; a file begun and not finished is removed.
int write_new_file(const std::string& path, std::string_view bytes);

// What an entry is, symbolic links followed (the last component found
// without regard to case). `special`: a device, pipe or socket.
enum class entry_kind { missing, regular, directory, special };
entry_kind kind_of(const std::string& path);

// The file a write through `path` reaches, as editors write through a
// symbolic link: `path` (the last component found without regard to case)
// when it is no link, else the end of its chain of links, each relative
// one read from the link's own directory. The end need not exist (a link
// to a file not yet written). nullopt for a loop or a chain longer than
// 40 links (errno ELOOP), or a link that cannot be read.
std::optional<std::string> link_destination(const std::string& path);

// A new file of a name no entry has: `dir` ("" the current one) + `stem`
// + six random letters and digits, opened for writing ("wb"), never an
// existing entry (O_EXCL), so two programs writing beside each other never
// share one. When `like` names an existing
// regular file the new one takes its permission bits (and its owner and
// group where the system allows); otherwise those a new file gets (0666
// less the umask). nullptr (errno set) when it cannot be made; `made`
// holds its path.
std::FILE* create_unique(const std::string& dir, const std::string& stem, const std::string& like,
                         std::string& made);

}  // namespace dov::files
