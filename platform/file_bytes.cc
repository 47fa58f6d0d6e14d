#include "platform/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos_text.h"
#include "platform/files.h"

namespace dov::files {

namespace {

// Only a file opens: a directory is no file, and a device or pipe of that
// name (a link can point to one) would never end or would wait for a writer.
// `error` gets the reason of a failure, read at the failed call.
std::FILE* open_file(const std::string& path, int& error) {
  std::FILE* f = is_ordinary_file(path) ? open_read(path) : nullptr;
  if (!f) error = errno;
  return f;
}

// The status once reading has stopped, with the reason of a failed read.
void finish(std::FILE* f, file_read& result) {
  const int err = errno;
  if (std::ferror(f)) {
    result.status = read_status::cannot_read;
    result.error = err;
  } else {
    result.status = read_status::ok;
  }
  std::fclose(f);
}

}  // namespace

file_read read_file_bytes(const std::string& path, std::size_t limit) {
  file_read result;
  std::FILE* f = open_file(path, result.error);
  if (!f) return result;
  errno = 0;
  char buffer[65536];
  while (result.bytes.size() < limit) {
    const std::size_t want = std::min(sizeof buffer, limit - result.bytes.size());
    const std::size_t n = std::fread(buffer, 1, want, f);
    result.bytes.append(buffer, n);
    if (n < want) break;
  }
  finish(f, result);
  return result;
}

file_read read_dos_text(const std::string& path, std::size_t text_limit) {
  file_read result;
  std::FILE* f = open_file(path, result.error);
  if (!f) return result;
  errno = 0;
  char buffer[65536];
  bool ended = false;
  while (!ended && result.bytes.size() < text_limit) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    for (std::size_t i = 0; i < n && result.bytes.size() < text_limit; ++i) {
      if (buffer[i] == dos::dos_end_of_file) {
        ended = true;
        break;
      }
      if (buffer[i] != '\r') result.bytes.push_back(buffer[i]);
    }
    if (n < sizeof buffer) break;
  }
  finish(f, result);
  return result;
}

std::optional<std::string> read_whole_file(const std::string& path, std::size_t limit) {
  file_read r = read_file_bytes(path, limit);
  if (r.status != read_status::ok) return std::nullopt;
  return std::move(r.bytes);
}

}  // namespace dov::files
