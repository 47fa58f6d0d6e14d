// Helper threads for work that needs no signal: every signal is blocked
// in them, so the program's handlers (the unit of work's undo among them)
// always run on the thread that does the writing, never beside a write.
#pragma once

#include <functional>
#include <memory>

#include <pthread.h>

namespace dov::platform {

class quiet_thread {
 public:
  // `body` on a new thread with every signal blocked and a small stack
  // (the helpers' work goes no deeper); nothing when the system cannot
  // make one (memory or threads used up), and the caller does the work
  // itself.
  static std::unique_ptr<quiet_thread> start(std::function<void()> body);
  // Waits for the body to end.
  ~quiet_thread();
  quiet_thread(const quiet_thread&) = delete;
  quiet_thread& operator=(const quiet_thread&) = delete;

 private:
  explicit quiet_thread(std::function<void()> body) : body_(std::move(body)) {}
  static void* run(void* self);

  std::function<void()> body_;
  pthread_t id_{};
  bool started_ = false;
};

// Processors this process may run on (its affinity), at least 1.
unsigned usable_processors();

}  // namespace dov::platform
