// Helpers shared by the fuzz targets: a scratch directory for the readers
// that work on files, a reader of bytes as small numbers for the targets
// that play operations, and a check that stops the run on a broken
// property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dov::fuzz {

// Creates a private directory under TMPDIR (or /tmp) once per process,
// makes it the current directory and removes it with everything in it at
// exit. Returns its absolute path.
const std::string& enter_scratch_dir();

// Removes every entry of the current directory (the scratch directory),
// so each input starts from the same empty directory.
void clear_current_dir();

// Writes `bytes` to `name` in the current directory (replacing it).
void write_file(const std::string& name, std::string_view bytes);
// Whole contents of a file; `found` false when it cannot be read.
std::string read_file(const std::string& name, bool* found = nullptr);

// A broken property: prints what and aborts, which libFuzzer records as a
// finding.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// Reads a fuzz input as a stream of small numbers and pieces; reads past
// the end give zeros and empty pieces.
class byte_stream {
 public:
  byte_stream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t word() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  // The next `n` bytes (fewer at the end).
  std::string_view take(std::size_t n) {
    if (n > size_ - pos_) n = size_ - pos_;
    const std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  // Everything left.
  std::string_view rest() { return take(size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace dov::fuzz
