// Items made ahead on a helper thread, in order: while the caller works on
// one, the next few are filled (read from a file, mostly). The helper
// takes no signal and runs `fill` only; with no helper to be had, next()
// fills each item itself, so the items are the same either way.
//
// An item is made once per slot and filled again: its members keep their
// memory from one fill to the next.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/quiet_thread.h"

namespace dov {

template <class Item, std::size_t ring_size>
class filled_ahead {
 public:
  // `fill(item)` makes the next item; false when it was the last one.
  explicit filled_ahead(std::function<bool(Item&)> fill) : fill_(std::move(fill)) {
    helper_ = platform::quiet_thread::start([this] { work(); });
  }
  filled_ahead(const filled_ahead&) = delete;
  filled_ahead& operator=(const filled_ahead&) = delete;
  ~filled_ahead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    helper_.reset();  // joined
  }

  // The next item in order; the caller's until the next call. Not called
  // again once an item was the last. What filling the item threw comes
  // out here, at its place (std::bad_alloc when it found no memory).
  Item& next() {
    if (!helper_) {
      slot& s = slots_[0];
      fill_or_fail(s);
      return take(s);
    }
    std::unique_lock lock(mutex_);
    if (holding_) {
      slots_[(taken_ - 1) % ring_size].ready = false;
      changed_.notify_all();
    }
    slot& s = slots_[taken_ % ring_size];
    changed_.wait(lock, [&s] { return s.ready; });
    ++taken_;
    holding_ = true;
    return take(s);
  }

 private:
  struct slot {
    Item item;
    bool ready = false;  // filled, not yet given back by the caller
    std::exception_ptr failure;
  };

  void work() {
    for (std::size_t n = 0;; ++n) {
      slot& s = slots_[n % ring_size];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !s.ready; });
        if (stopping_) return;
      }
      // The slot is the helper's alone until it is marked ready.
      const bool more = fill_or_fail(s);
      {
        std::lock_guard lock(mutex_);
        s.ready = true;
      }
      changed_.notify_all();
      if (!more) return;
    }
  }
  bool fill_or_fail(slot& s) {
    try {
      return fill_(s.item);
    } catch (...) {
      s.failure = std::current_exception();
      return false;
    }
  }
  static Item& take(slot& s) {
    if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
    return s.item;
  }

  std::function<bool(Item&)> fill_;
  slot slots_[ring_size];
  std::size_t taken_ = 0;  // items handed to the caller so far
  bool holding_ = false;   // the caller holds item (taken_ - 1)
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::unique_ptr<platform::quiet_thread> helper_;  // none: next() fills
};

}  // namespace dov
