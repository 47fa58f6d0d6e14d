#include "platform/quiet_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

namespace dov::platform {

std::thread start_quiet_thread(std::function<void()> body) {
  // A new thread starts with the mask of the one that makes it.
  sigset_t all, before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  std::thread t(std::move(body));
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return t;
}

unsigned usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

}  // namespace dov::platform
