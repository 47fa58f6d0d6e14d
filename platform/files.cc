// Placeholder: exact names only. The case-insensitive version replaces it.
#include "platform/files.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>

namespace dov::files {

std::string resolve(const std::string& path) { return path; }
bool is_ordinary_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool is_directory(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
std::FILE* open_read(const std::string& path) { return std::fopen(path.c_str(), "rb"); }
std::FILE* create(const std::string& path, name_case) { return std::fopen(path.c_str(), "wb"); }
std::FILE* open_append(const std::string& path, name_case) { return std::fopen(path.c_str(), "ab"); }
std::FILE* open_update(const std::string& path) { return std::fopen(path.c_str(), "r+b"); }
std::string creation_path(const std::string& path, name_case, bool) { return path; }
std::int64_t file_size(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}
std::optional<dos_time> modification_time(const std::string&) { return std::nullopt; }
bool remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }
bool rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
bool wildcard_match(std::string_view, std::string_view) { return false; }
std::vector<std::string> find_files(const std::string&) { return {}; }
bool list_directory(const std::string&, std::vector<dir_entry>& out) {
  out.clear();
  return false;
}
std::int64_t free_space() {
  struct statvfs vfs{};
  if (::statvfs(".", &vfs) != 0) return -1;
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}
std::string current_directory() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}
std::string directory_part(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

}  // namespace dov::files
