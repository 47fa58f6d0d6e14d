/*
 * Gathers small writes in one buffer and passes them to the attached file in larger pieces; a
 * second class collects output in growing memory. Large writes drain the buffer before going
 * straight to the file, which keeps the bytes in order.
 */
#include "common/buffered_output.h"

#include <algorithm>
#include <utility>

namespace dov {

// Bytes still buffered for an earlier file are dropped, so drain() must come first.
void buffered_output::attach(files::output_file& f) {
  f_ = &f;
  offset_ = f.offset();
  used_ = 0;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
}

void buffered_output::drain() {
  if (f_ && used_ != 0) f_->write(buffer_.get(), used_);
  used_ = 0;
}

void buffered_output::spill(std::string_view bytes) {
  drain();
  if (bytes.size() >= buffer_size) {
    f_->write(bytes);
    return;
  }
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void buffered_output::write_through(std::string_view bytes) {
  if (!f_ || bytes.empty()) return;
  drain();
  offset_ += static_cast<std::int64_t>(bytes.size());
  f_->write(bytes);
}

// n may be at most buffer_size, as draining frees no more.
char* buffered_output::room(std::size_t n) {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
  if (f_ && buffer_size - used_ < n) drain();
  return buffer_.get() + used_;
}

void memory_output::grow(std::size_t n) {
  // Doubling keeps repeated appends cheap: with 4,000 of 4,096 used, 200 more gives 8,192, but
  // 10,000 more gives 14,000.
  const std::size_t wanted = std::max(used_ + n, std::max<std::size_t>(2 * capacity_, 1 << 12));
  auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
  if (used_ != 0) std::memcpy(bigger.get(), data_.get(), used_);
  data_ = std::move(bigger);
  capacity_ = wanted;
}

}  // namespace dov
