// An output file of a unit of work seen through a large buffer of its own
// (writes reach the file in large pieces) that knows the file's size: the
// byte offset of the next write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/output_file.h"

namespace dov {

class buffered_output {
 public:
  buffered_output() = default;
  buffered_output(const buffered_output&) = delete;
  buffered_output& operator=(const buffered_output&) = delete;

  // From now on the bytes go to `f`; its offset is the starting offset.
  void attach(files::output_file& f);
  bool is_open() const { return f_ != nullptr; }
  void write(std::string_view bytes) {
    if (!f_ || bytes.empty()) return;
    offset_ += static_cast<std::int64_t>(bytes.size());
    if (bytes.size() > buffer_size - used_) {
      spill(bytes);
      return;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The same for a large piece: what is buffered goes first, then the
  // piece straight to the file, without a copy.
  void write_through(std::string_view bytes);
  // Room for `n` bytes (at most buffer_size) at the end of the buffer,
  // what it holds written out first when needed. The caller fills it and
  // commit() makes the first bytes of it part of the file; nothing else
  // may be written in between. (Without an open file the room is scratch
  // and commit() drops it.)
  char* room(std::size_t n);
  void commit(std::size_t n) {
    if (!f_) return;
    used_ += n;
    offset_ += static_cast<std::int64_t>(n);
  }
  std::int64_t offset() const { return offset_; }
  // Hands what is buffered on to the file.
  void drain();
  // The file, once anything written to it has failed; nullptr otherwise.
  const files::output_file* failed() const { return f_ && f_->failed() ? f_ : nullptr; }

  static constexpr std::size_t buffer_size = 1 << 16;

 private:
  // Writes out the buffer, then buffers `bytes` (or writes them straight
  // on when they are larger than the buffer).
  void spill(std::string_view bytes);

  files::output_file* f_ = nullptr;
  std::int64_t offset_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Bytes bound for an output file, gathered in memory (a helper thread's
// share of a file, written out later in one piece): the same writing
// calls as buffered_output, growing as needed.
class memory_output {
 public:
  void clear() { used_ = 0; }
  void write(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  char* room(std::size_t n) {
    if (capacity_ - used_ < n) grow(n);
    return data_.get() + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  // Room for `n` bytes in all from now on (pages the system gives only
  // as they are written).
  void reserve(std::size_t n) {
    if (capacity_ < n) grow(n - used_);
  }
  std::int64_t offset() const { return static_cast<std::int64_t>(used_); }
  std::string_view bytes() const { return {data_.get(), used_}; }

 private:
  void grow(std::size_t n);

  std::unique_ptr<char[]> data_;
  std::size_t used_ = 0, capacity_ = 0;
};

}  // namespace dov
