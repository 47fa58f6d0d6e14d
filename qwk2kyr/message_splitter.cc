/*
 * Cuts a stream of blocks into runs of bounded size. Each fill() continues from what the one
 * before left behind: the entry count, the bytes of a message cut off at the run's end, or the
 * rest of a large message. Runs must therefore be filled one at a time and in order.
 */
#include "qwk2kyr/message_splitter.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace dov::qwk {

message_splitter::message_splitter(messages_file& file, std::uint32_t count, std::uint32_t most)
    : file_(file), count_(count), most_(most), runs_([this](message_run& r) { return fill(r); }) {}

std::size_t message_splitter::read(std::uint8_t* to, std::size_t n) {
  return n == 0 ? 0 : file_.read_into(std::span(to, n));
}

bool message_splitter::fill(message_run& r) {
  r.bytes.resize(run_capacity);
  r.starts.clear();
  r.after = message_run::then::more;
  r.error = 0;
  if (large_left_ != 0) {
    // More of a large message, as much as a run holds.
    const std::size_t wanted = std::min(large_left_, run_capacity);
    r.filled = read(r.bytes.data(), wanted);
    r.count = count_;
    large_left_ -= r.filled;
    if (r.filled < wanted) {
      r.after = message_run::then::damaged;
      r.error = file_.error();
      return false;
    }
    return true;
  }

  std::copy(carried_.begin(), carried_.end(), r.bytes.begin());
  r.filled = carried_.size();
  carried_.clear();
  const std::size_t wanted = run_capacity - r.filled;
  const std::size_t got = read(r.bytes.data() + r.filled, wanted);
  r.filled += got;
  const bool file_ended = got < wanted;
  // Messages read before the error are not listed: `starts` is still empty and the count
  // unchanged.
  if (file_.error() != 0) {
    r.after = message_run::then::damaged;
    r.error = file_.error();
    r.count = count_;
    return false;
  }
  std::size_t at = 0;
  for (;;) {
    if (r.filled - at < block_size) {
      if (!file_ended) break;
      r.after = message_run::then::end;
      r.count = count_;
      return false;
    }
    const std::size_t size = blocks_of(std::span<const std::uint8_t, block_size>(r.bytes.data() + at, block_size)) * block_size;
    const bool whole = size <= r.filled - at;
    // Leaving before the count is raised means the carried message is counted once, in the next
    // run. It fits a run, so it cannot be carried twice.
    if (!whole && !file_ended && size <= run_capacity) break;  // goes on in the next run
    r.count = count_;
    // Tested before completeness, so a cut-off message over the limit ends the run as limit, not
    // damaged.
    if (count_ >= most_) {
      r.after = message_run::then::limit;
      return false;
    }
    ++count_;
    if (!whole) {
      if (file_ended) {
        // Counted, as one that is there in part.
        r.after = message_run::then::damaged;
        r.count = count_;
        return false;
      }
      r.after = message_run::then::large;
      r.large_at = at;
      // For 384000 bytes starting at 0, 262144 are here and 121856 remain for the next run.
      large_left_ = size - (r.filled - at);
      return true;
    }
    r.starts.push_back(at);
    at += size;
  }
  r.count = count_;
  carried_.assign(r.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                  r.bytes.begin() + static_cast<std::ptrdiff_t>(r.filled));
  return true;
}

}  // namespace dov::qwk
