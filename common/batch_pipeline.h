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
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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
    // converts. Room for them first: a helper started must never be left
    // waiting by an exception.
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
      auto t = platform::quiet_thread::start([this] { work(); });
      if (!t) break;
      workers_.push_back(std::move(t));
    }
    // Slots for helpers the system did not give are given back.
    slots_.resize(workers_.empty() ? 1 : workers_.size() + 1);
  }
  batch_pipeline(const batch_pipeline&) = delete;
  batch_pipeline& operator=(const batch_pipeline&) = delete;
  // Batches not yet taken are dropped.
  ~batch_pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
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
      s.converted = false;
      queue_.push_back(&s);
      // A helper at work takes the next batch once it is done: another is
      // woken only when more batches wait than helpers are at work, as
      // waking a sleeping thread costs this thread about what a batch does.
      wake = queue_.size() > converting_;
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
    bool converted = false;
    std::exception_ptr failure;
  };

  void work() {
    for (;;) {
      slot* s = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        s = queue_.front();
        queue_.pop_front();
        ++converting_;
      }
      std::exception_ptr failure;
      try {
        convert_(s->batch);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        s->failure = failure;
        s->converted = true;
        --converting_;
      }
      converted_.notify_all();
    }
  }

  void take_oldest() {
    slot& s = *slots_[oldest_];
    {
      std::unique_lock lock(mutex_);
      converted_.wait(lock, [&s] { return s.converted; });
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
  std::size_t converting_ = 0;  // helpers at work on a batch
  std::vector<std::unique_ptr<platform::quiet_thread>> workers_;
};

}  // namespace dov
