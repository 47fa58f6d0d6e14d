#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace dov::terminal {
namespace {

// A kept signal does not end the program; a wait for input that begins
// after it returns at once instead of sleeping through it; the program
// then ends by that very signal. A signal the starter ignores stays so.
TEST(KeptSignals, WakeTheWaitAndEndTheProgramLater) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int input[2];
        if (::pipe(input) != 0 || ::dup2(input[0], STDIN_FILENO) < 0) ::_exit(3);  // nothing ever typed
        ::signal(SIGHUP, SIG_IGN);
        keep_ending_signals();
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        if (kept_signal() != SIGTERM) ::_exit(1);
        std::string typed;
        if (!read_in(typed, -1) || !typed.empty()) ::_exit(2);
        end_by_signal(kept_signal());
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace dov::terminal
