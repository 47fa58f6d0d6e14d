// Work in batches over several processors, in order: the calling thread
// fills batches one after the other, helper threads convert them, and the
// calling thread takes each back in the order it was filled.
//
// The helpers run `convert` only: whatever reads or writes a file, draws
// the screen or can end the run stays on the calling thread (the helpers
// take no signal). With no helper, submit() converts and takes the batch
// at once, so a run gives the same result either way.
//
// A batch object is made once per slot and used again: its members keep
// their memory from one batch to the next, so memory stays flat.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "common/spin_wait.h"
#include "platform/quiet_thread.h"

namespace dov {

template <class Batch>
class batch_pipeline {
 public:
  using step = std::function<void(Batch&)>;

  // Helpers worth starting on this machine: one processor stays with the
  // calling thread; past four the calling thread's reading and writing is
  // what limits a conversion.
  static unsigned default_workers() { return std::min(platform::usable_processors() - 1, 4u); }

  batch_pipeline(step convert, step take, unsigned workers = default_workers())
      : convert_(std::move(convert)), take_(std::move(take)) {
    // A batch for each helper and one more being filled or taken: memory
    // for more buys no speed, the calling thread sets the pace.
    const std::size_t slots = workers == 0 ? 1 : std::size_t{workers} + 1;
    for (std::size_t i = 0; i < slots; ++i) slots_.push_back(std::make_unique<slot>());
    // As many helpers as the system gives; with none, the calling thread
    // converts.
    for (unsigned i = 0; i < workers; ++i) {
      auto t = platform::quiet_thread::start([this] { work(); });
      if (!t) break;
      workers_.push_back(std::move(t));
    }
  }
  batch_pipeline(const batch_pipeline&) = delete;
  batch_pipeline& operator=(const batch_pipeline&) = delete;
  // Batches not yet taken are dropped.
  ~batch_pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      stopping_flag_.store(true, std::memory_order_release);
    }
    work_ready_.notify_all();
    workers_.clear();  // each joined
  }

  // The batch to fill next. When every slot is in work, the oldest is
  // waited for and taken first.
  Batch& next() {
    if (in_work_ == slots_.size()) take_oldest();
    return slots_[(oldest_ + in_work_) % slots_.size()]->batch;
  }
  // The batch from next() is full.
  void submit() {
    slot& s = *slots_[(oldest_ + in_work_) % slots_.size()];
    ++in_work_;
    if (workers_.empty()) {
      convert_(s.batch);
      take_oldest_converted();
      return;
    }
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      s.converted.store(false, std::memory_order_relaxed);
      queue_.push_back(&s);
      queued_.store(queue_.size(), std::memory_order_release);
      // A helper that is looking for work takes it without being woken.
      wake = sleeping_helpers_ > 0 && queue_.size() > looking_helpers_.load(std::memory_order_acquire);
    }
    if (wake) work_ready_.notify_one();
  }
  // Takes every batch still in work, in order.
  void finish() {
    while (in_work_ != 0) take_oldest();
  }

 private:
  struct slot {
    Batch batch;
    std::atomic<bool> converted{false};  // set under the mutex; looked at without it while spinning
    std::exception_ptr failure;
  };

  void work() {
    for (;;) {
      slot* s = nullptr;
      ++looking_helpers_;
      spin_for([this] { return queued_.load(std::memory_order_acquire) > 0 || stopping_flag_.load(std::memory_order_acquire); },
               hand_over_spin());
      --looking_helpers_;
      {
        std::unique_lock lock(mutex_);
        ++sleeping_helpers_;
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --sleeping_helpers_;
        if (stopping_) return;
        s = queue_.front();
        queue_.pop_front();
        queued_.store(queue_.size(), std::memory_order_release);
      }
      std::exception_ptr failure;
      try {
        convert_(s->batch);
      } catch (...) {
        failure = std::current_exception();
      }
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        s->failure = failure;
        s->converted.store(true, std::memory_order_release);
        wake = taker_sleeping_;
      }
      if (wake) converted_.notify_all();
    }
  }

  void take_oldest() {
    slot& s = *slots_[oldest_];
    if (!spin_for([&s] { return s.converted.load(std::memory_order_acquire); }, hand_over_spin())) {
      std::unique_lock lock(mutex_);
      taker_sleeping_ = true;
      converted_.wait(lock, [&s] { return s.converted.load(std::memory_order_relaxed); });
      taker_sleeping_ = false;
    }
    if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
    take_oldest_converted();
  }
  void take_oldest_converted() {
    slot& s = *slots_[oldest_];
    oldest_ = (oldest_ + 1) % slots_.size();
    --in_work_;
    take_(s.batch);
  }

  step convert_, take_;
  std::vector<std::unique_ptr<slot>> slots_;
  std::size_t oldest_ = 0;   // the slot taken next
  std::size_t in_work_ = 0;  // slots submitted and not yet taken
  std::mutex mutex_;
  std::condition_variable work_ready_, converted_;
  std::deque<slot*> queue_;  // submitted, not yet picked up by a helper
  bool stopping_ = false;
  // For handing over without waking: what the spinning threads look at,
  // and who sleeps (under the mutex).
  std::atomic<std::size_t> queued_{0};
  std::atomic<bool> stopping_flag_{false};
  std::atomic<std::size_t> looking_helpers_{0};
  std::size_t sleeping_helpers_ = 0;
  bool taker_sleeping_ = false;
  std::vector<std::unique_ptr<platform::quiet_thread>> workers_;
};

}  // namespace dov
