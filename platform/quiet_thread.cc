#include "platform/quiet_thread.h"

#include <sched.h>
#include <signal.h>

#include <new>

namespace dov::platform {
namespace {

constexpr std::size_t stack_size = 1 << 20;

}  // namespace

std::unique_ptr<quiet_thread> quiet_thread::start(std::function<void()> body) {
  // No memory for the thread's record is no thread either: a caller's
  // helpers already running must not be left waiting by an exception.
  std::unique_ptr<quiet_thread> t(new (std::nothrow) quiet_thread(std::move(body)));
  if (!t) return nullptr;
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return nullptr;
  ::pthread_attr_setstacksize(&attr, stack_size);
  // A new thread starts with the mask of the one that makes it.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  const int made = ::pthread_create(&t->id_, &attr, &quiet_thread::run, t.get());
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::pthread_attr_destroy(&attr);
  if (made != 0) return nullptr;
  t->started_ = true;
  return t;
}

void* quiet_thread::run(void* self) {
  static_cast<quiet_thread*>(self)->body_();
  return nullptr;
}

quiet_thread::~quiet_thread() {
  // One that could not be made (its record given back by start()) has
  // nothing to wait for.
  if (started_) ::pthread_join(id_, nullptr);
}

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace dov::platform
