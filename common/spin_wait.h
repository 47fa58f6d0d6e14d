// A short wait without sleeping, before a thread hands over to the
// system's sleep: helpers and the calling thread pass work to each other
// every few hundred microseconds, and waking a thread that sleeps costs
// the waker more than that on a virtual machine. Used with a condition
// variable after it: the spin only looks, the mutex decides.
#pragma once

#include <chrono>

#include "platform/quiet_thread.h"

namespace dov {

// The processor told that this is a wait, so that the thread beside it
// on the same core gets the core's time meanwhile.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Looks at `done` for up to `limit`; true as soon as it holds.
template <class Done>
bool spin_for(Done&& done, std::chrono::microseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  do {
    for (int i = 0; i < 16; ++i) {
      if (done()) return true;
      spin_pause();
    }
  } while (std::chrono::steady_clock::now() < until);
  return done();
}

// How long the pipelines' threads look before they sleep: not at all on
// one processor, where the thread looked for cannot run meanwhile.
inline std::chrono::microseconds hand_over_spin() {
  static const std::chrono::microseconds spin{platform::usable_processors() > 1 ? 100 : 0};
  return spin;
}

}  // namespace dov
