/*
 * Reads memory and disk figures from the system on each call, and wraps setenv and chdir.
 */
#include "platform/system_info.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dov::system_info {

std::uint64_t available_memory() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    std::uint64_t kib = 0;
    // "MemAvailable: 2048 kB" gives the key with its colon and 2048, so 2097152 bytes; other lines
    // are passed over.
    if (words >> key >> kib && key == "MemAvailable:") return kib * 1024;
  }
  return 0;
}

std::optional<space> current_disk_space() {
  struct statvfs fs {};
  if (::statvfs(".", &fs) != 0) return std::nullopt;
  // Block counts are in units of f_frsize; f_bsize stands in when that is zero.
  const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  return space{static_cast<std::uint64_t>(fs.f_blocks) * unit, static_cast<std::uint64_t>(fs.f_bavail) * unit};
}

void set_environment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

bool change_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

}  // namespace dov::system_info
