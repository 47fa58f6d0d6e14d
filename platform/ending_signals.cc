/*
 * Keeps a fixed table of cleanup functions and one handler, installed at the first registration,
 * that runs them when an ending signal arrives. The handler then reinstates the earlier action for
 * that signal and raises it again, so the signal still has the effect it had before.
 */
#include "platform/ending_signals.h"

#include <signal.h>

#include <cerrno>
#include <cstddef>

namespace dov::platform {
namespace {

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t signal_count = sizeof ending_signals / sizeof ending_signals[0];
constexpr int max_cleanups = 8;

void (*cleanups[max_cleanups])() = {};
// The handler may read this between any two steps of on_ending_signal, hence volatile
// sig_atomic_t.
volatile sig_atomic_t cleanup_count = 0;
struct sigaction previous[signal_count];

void on_signal(int sig) {
  const int saved_errno = errno;
  for (int i = cleanup_count - 1; i >= 0; --i) cleanups[i]();
  // Blocked while this handler runs, the raised signal reaches the earlier
  // handler once it returns.
  for (std::size_t i = 0; i < signal_count; ++i)
    if (ending_signals[i] == sig) ::sigaction(sig, &previous[i], nullptr);
  ::raise(sig);
  errno = saved_errno;
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < signal_count; ++i) {
    struct sigaction old{};
    if (::sigaction(ending_signals[i], nullptr, &old) != 0) continue;
    // A program started under nohup must go on ignoring the hangup.
    if (old.sa_handler == SIG_IGN) continue;
    previous[i] = old;
    ::sigaction(ending_signals[i], &sa, nullptr);
  }
}

}  // namespace

bool on_ending_signal(void (*cleanup)()) {
  if (cleanup_count >= max_cleanups) return false;
  cleanups[cleanup_count] = cleanup;  // filled before it is counted
  cleanup_count = cleanup_count + 1;
  install_once();
  return true;
}

}  // namespace dov::platform
