// Whole files as bytes, through the platform's case-insensitive names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dov::kyr2rep {

enum class read_status { ok, cannot_open, cannot_read };

struct file_read {
  read_status status = read_status::cannot_open;
  std::string bytes;
};

// Opens `path` for binary reading (name found case-insensitively) and reads
// all of it, or its first `limit` bytes.
file_read read_file_bytes(const std::string& path, std::size_t limit = SIZE_MAX);

// The bytes when the file opens and reads; empty otherwise.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace dov::kyr2rep
