#include "qwk2kyr/message_splitter.h"

#include <algorithm>
#include <exception>
#include <new>
#include <cstring>
#include <span>

#include "platform/quiet_thread.h"

namespace dov::qwk {

message_splitter::message_splitter(messages_file& file, std::uint32_t count, std::uint32_t most)
    : file_(file), count_(count), most_(most) {
  for (message_run& r : runs_) r.bytes.resize(run_capacity);
  helper_ = platform::quiet_thread::start([this] { work(); });
}

message_splitter::~message_splitter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  helper_.reset();  // joined
}

message_run& message_splitter::next() {
  if (!helper_) {
    // No helper to be had: each run is read when it is asked for.
    message_run& r = runs_[0];
    fill_or_fail(r);
    if (r.failure) std::rethrow_exception(r.failure);
    return r;
  }
  std::unique_lock lock(mutex_);
  if (holding_) {
    ready_[(taken_ - 1) % ring_size] = false;
    changed_.notify_all();
  }
  message_run& r = runs_[taken_ % ring_size];
  changed_.wait(lock, [&] { return ready_[taken_ % ring_size]; });
  ++taken_;
  holding_ = true;
  if (r.failure) std::rethrow_exception(r.failure);
  return r;
}

void message_splitter::work() {
  for (std::size_t n = 0;; ++n) {
    message_run& r = runs_[n % ring_size];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !ready_[n % ring_size]; });
      if (stopping_) return;
    }
    // The run is the helper's alone until it is marked ready.
    const bool more = fill_or_fail(r);
    {
      std::lock_guard lock(mutex_);
      ready_[n % ring_size] = true;
    }
    changed_.notify_all();
    if (!more) return;
  }
}

bool message_splitter::fill_or_fail(message_run& r) {
  try {
    return fill(r);
  } catch (const std::bad_alloc&) {
    // No memory for the run: the caller gets the failure.
    r.failure = std::current_exception();
    return false;
  }
}

std::size_t message_splitter::read(std::uint8_t* to, std::size_t n) {
  return n == 0 ? 0 : file_.read_into(std::span(to, n));
}

bool message_splitter::fill(message_run& r) {
  r.bytes.resize(run_capacity);
  r.starts.clear();
  r.after = message_run::then::more;
  r.large_rest = false;
  r.error = 0;
  if (large_left_ != 0) {
    // More of a large message, as much as a run holds.
    const std::size_t wanted = std::min(large_left_, run_capacity);
    r.filled = read(r.bytes.data(), wanted);
    r.large_rest = true;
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
    if (!whole && !file_ended && size <= run_capacity) break;  // goes on in the next run
    r.count = count_;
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
