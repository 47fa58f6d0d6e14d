// Items made ahead on a helper thread, in order: while the caller works on
// one, the next few are filled (read from a file, mostly). The helper
// takes no signal and runs `fill` only; with no helper to be had, next()
// fills each item itself, so the items are the same either way.
//
// An item is made once per slot and filled again: its members keep their
// memory from one fill to the next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "common/spin_wait.h"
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
      stopping_flag_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
    helper_.reset();  // joined
  }

  // The next item in order; the caller's until the next call. Not called
  // again once an item was the last. std::bad_alloc when filling the item
  // found no memory.
  Item& next() {
    if (!helper_) {
      slot& s = slots_[0];
      fill_or_fail(s);
      return take(s);
    }
    if (holding_) {
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        slots_[(taken_ - 1) % ring_size].ready.store(false, std::memory_order_release);
        wake = helper_sleeping_;
      }
      if (wake) changed_.notify_all();
    }
    slot& s = slots_[taken_ % ring_size];
    if (!spin_for([&s] { return s.ready.load(std::memory_order_acquire); }, hand_over_spin())) {
      std::unique_lock lock(mutex_);
      caller_sleeping_ = true;
      changed_.wait(lock, [&s] { return s.ready.load(std::memory_order_relaxed); });
      caller_sleeping_ = false;
    }
    ++taken_;
    holding_ = true;
    return take(s);
  }

 private:
  struct slot {
    Item item;
    // Filled, not yet given back by the caller; set under the mutex,
    // looked at without it while spinning.
    std::atomic<bool> ready{false};
    std::exception_ptr failure;
  };

  void work() {
    for (std::size_t n = 0;; ++n) {
      slot& s = slots_[n % ring_size];
      if (!spin_for([&] { return !s.ready.load(std::memory_order_acquire) || stopping_flag_.load(std::memory_order_acquire); },
                    hand_over_spin())) {
        std::unique_lock lock(mutex_);
        helper_sleeping_ = true;
        changed_.wait(lock, [&] { return stopping_ || !s.ready.load(std::memory_order_relaxed); });
        helper_sleeping_ = false;
      }
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      // The slot is the helper's alone until it is marked ready.
      const bool more = fill_or_fail(s);
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        s.ready.store(true, std::memory_order_release);
        wake = caller_sleeping_;
      }
      if (wake) changed_.notify_all();
      if (!more) return;
    }
  }
  bool fill_or_fail(slot& s) {
    try {
      return fill_(s.item);
    } catch (const std::bad_alloc&) {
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
  std::atomic<bool> stopping_flag_{false};  // stopping_, for the spinning helper
  bool helper_sleeping_ = false, caller_sleeping_ = false;
  std::unique_ptr<platform::quiet_thread> helper_;  // none: next() fills
};

}  // namespace dov
