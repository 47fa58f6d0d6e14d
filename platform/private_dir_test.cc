/*
 * Checks that a private directory goes with all its contents however its process ends, and that
 * clearing up after an earlier run takes nothing else. Each ending is played out in a forked
 * child, because the exit handlers and signals under test would otherwise end the test program
 * itself; the parent waits for the child, then looks at what is left in the scratch directory. The
 * trees hold nested folders and a link leading out, so removal has to recurse without following
 * links.
 */
#include "platform/private_dir.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/e2e.h"

namespace dov::files {
namespace {

namespace fs = std::filesystem;

// A private directory holding files, a folder and a link to a file outside.
std::string fill_private_directory(const std::string& parent, const std::string& outside) {
  const std::string dir = make_private_directory(parent + "/.DOV-T-");
  if (dir.empty()) return dir;
  std::ofstream(dir + "/MESSAGES.DAT") << "x";
  fs::create_directories(dir + "/sub/deeper");
  std::ofstream(dir + "/sub/deeper/BLT-1") << "y";
  fs::create_symlink(outside, dir + "/link");
  return dir;
}

TEST(PrivateDirectory, IsGoneHoweverTheProgramEndsAndLinkTargetsStay) {
  struct ending {
    const char* what;
    int signal;  // 0: exit(3)
  };
  // The child gets the ending by value through fork; each round has its own parent directory, so
  // nothing left by one ending can hide in the next.
  for (const ending e : {ending{"exit", 0}, ending{"SIGTERM", SIGTERM}, ending{"SIGINT", SIGINT},
                         ending{"SIGHUP", SIGHUP}}) {
    SCOPED_TRACE(e.what);
    test::scratch_dir parent;
    const std::string outside = parent / "KEEP.TXT";
    test::write_text(outside, "mine");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string dir = fill_private_directory(parent.path(), outside);
      if (dir.empty()) ::_exit(99);
      remove_directory_at_exit(dir);
      if (e.signal != 0) ::raise(e.signal);
      // Reached only when no signal was raised or the signal did not end the child, so a swallowed
      // signal shows up as exit status 3.
      std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (e.signal == 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    } else {
      // The signal still ends the program as it would have.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << status;
    }
    // std::exit runs no destructors of locals, so the child's copy of `parent` does not remove the
    // directory that is checked here.
    EXPECT_EQ(test::list_dir(parent.path()), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_EQ(test::read_text(outside), "mine");
  }
}

// The handler that was there first (the terminal's restore) still runs,
// after the directory is gone.
void earlier_handler(int) { ::_exit(7); }

TEST(PrivateDirectory, EarlierSignalHandlerRunsAfterTheRemoval) {
  test::scratch_dir parent;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGTERM, earlier_handler);
    const std::string dir = fill_private_directory(parent.path(), "/nowhere");
    if (dir.empty()) ::_exit(99);
    // Comes after signal(), so that earlier_handler is already in place when the removal is
    // installed.
    remove_directory_at_exit(dir);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Only earlier_handler exits with 7; 99 means the set-up failed and 0 that the signal ended
  // nothing.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
  EXPECT_TRUE(test::list_dir(parent.path()).empty());
}

TEST(PrivateDirectory, IsNewEachTimeAndOpenToTheOwnerOnly) {
  test::scratch_dir parent;
  const std::string a = make_private_directory(parent / "P-");
  const std::string b = make_private_directory(parent / "P-");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(remove_directory_tree(a));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(make_private_directory(parent / "missing/P-"), "");
}

// What a run killed by SIGKILL left goes before the next run makes its own;
// other names, files and links of such names stay.
TEST(PrivateDirectory, StaleOnesOfThePrefixGoAndNothingElse) {
  test::scratch_dir parent;
  const std::string outside = parent / "KEEP.TXT";
  std::ofstream(outside) << "k";
  // Never passed to remove_directory_at_exit, so it stays behind as a killed run's would.
  const std::string stale = fill_private_directory(parent.path(), outside);
  ASSERT_FALSE(stale.empty());
  fs::create_directory(parent / ".DOV-T-seven77");  // one character more
  fs::create_directory(parent / ".DOV-Q-abcdef");   // another prefix
  // ".DOV-T-" has 7 characters and "file01" 6, so this name matches at 13 and only the file type
  // saves it; "seven77" makes 14 and fails on length.
  std::ofstream(parent / ".DOV-T-file01") << "f";
  fs::create_symlink(parent / ".DOV-Q-abcdef", parent / ".DOV-T-link01");
  remove_stale_private_directories(parent / ".DOV-T-");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(test::read_text(outside), "k");
  // symlink_status looks at the link itself, not at its target.
  for (const char* kept : {".DOV-T-seven77", ".DOV-Q-abcdef", ".DOV-T-file01", ".DOV-T-link01"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(parent / kept))) << kept;
}

}  // namespace
}  // namespace dov::files
