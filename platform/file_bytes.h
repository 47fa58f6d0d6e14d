// Whole files as bytes, through the platform's case-insensitive names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dov::files {

enum class read_status { ok, cannot_open, cannot_read };

struct file_read {
  read_status status = read_status::cannot_open;
  std::string bytes;
  int error = 0;  // the system's errno of the failed open or read; 0 if it gave none
};

// Opens `path` for binary reading (name found case-insensitively; only an
// ordinary file opens) and reads all of it, or its first `limit` bytes.
file_read read_file_bytes(const std::string& path, std::size_t limit = SIZE_MAX);

// Opens `path` for reading as a DOS program reads a text file (carriage
// returns dropped, a byte 0x1A ends it) and reads until `text_limit`
// characters of that text are had or the file ends, so a file of any size
// costs no more than the text it gives.
file_read read_dos_text(const std::string& path, std::size_t text_limit);

// The bytes (the first `limit` of them) when the file opens and reads;
// empty otherwise.
std::optional<std::string> read_whole_file(const std::string& path, std::size_t limit = SIZE_MAX);

}  // namespace dov::files
