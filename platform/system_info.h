// Facts about the machine a program asks DOS for: memory available, the
// size of the disk it works on, and changing the current directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dov::system_info {

// Memory the system says is available to start new work (MemAvailable of
// /proc/meminfo), in bytes; 0 when it cannot be read.
std::uint64_t available_memory();

// Total and free space (free for unprivileged users) of the file system
// of the current directory, in bytes, computed in 64 bits.
struct space {
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};
std::optional<space> current_disk_space();

// Puts NAME=value into the program's environment, for the programs it
// starts.
void set_environment(const std::string& name, const std::string& value);

// Makes `path` the current directory; false when it cannot.
bool change_directory(const std::string& path);

}  // namespace dov::system_info
