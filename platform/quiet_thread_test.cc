#include "platform/quiet_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace dov::platform {
namespace {

TEST(QuietThread, RunsItsBodyWithEverySignalBlocked) {
  std::atomic<bool> blocked{false};
  {
    auto t = quiet_thread::start([&] {
      sigset_t now;
      ::pthread_sigmask(SIG_SETMASK, nullptr, &now);
      blocked = sigismember(&now, SIGINT) == 1 && sigismember(&now, SIGTERM) == 1;
    });
    ASSERT_TRUE(t);
  }  // joined
  EXPECT_TRUE(blocked);
}

// When the system will make no more threads (here: none at all for this
// user), start() gives nothing and the caller goes on: the record given
// back must not wait for a thread that never was.
TEST(QuietThread, NoneWhenTheSystemMakesNoThread) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit binds no process of root's: the child becomes nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const rlimit none_more{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none_more) != 0) ::_exit(2);
    bool ran = false;
    const bool none = quiet_thread::start([&] { ran = true; }) == nullptr;
    ::_exit(none && !ran ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the limit could not be set";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dov::platform
