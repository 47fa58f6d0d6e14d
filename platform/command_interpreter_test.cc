/*
 * Checks both ways into the DEL command against real files in scratch directories. The CommandLine
 * tests change into such a directory and pass whole lines to run_command_line, while the
 * DeleteMatching tests hand delete_matching full paths and stay where they are. Most checks
 * compare the status, the names left in the directory and the text in the redirect file, so a
 * refused command must also prove that it deleted nothing.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "tests/support/e2e.h"

namespace dov::process {
namespace {

using dov::test::list_dir;
using dov::test::read_text;
using dov::test::scratch_dir;
using dov::test::write_text;

// Runs each case in a fresh directory holding the same files, as the
// current directory.
class CommandLine : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so it is remembered here and restored in
  // TearDown for the tests that follow.
  void SetUp() override { old_cwd_ = files::current_directory(); }
  void TearDown() override { ASSERT_EQ(::chdir(old_cwd_.c_str()), 0); }

  static void populate(const scratch_dir& dir) {
    for (const char* n : {"1.MSG", "12.msg", "123.MSG", "A.NDX", "b.ndx", "keep.txt", ".hid.msg"}) {
      write_text(dir / n, "x");
    }
    ASSERT_EQ(::mkdir((dir / "77.MSG").c_str(), 0755), 0);
  }

 private:
  std::string old_cwd_;
};

TEST_F(CommandLine, DelVariants) {
  struct del_case {
    std::string line;
    // 1 expects status 0, and 0 expects any other status.
    int status_is_zero;
    std::vector<std::string> left;
    std::string redirect;  // file expected to hold the messages ("" none)
    std::string messages;
  };
  // The untouched directory in byte order: the dot, digits, upper case, then lower case. The lists
  // in the cases must keep that order, so a new NO.MSG stands before b.ndx.
  const std::vector<std::string> all{".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "A.NDX", "b.ndx", "keep.txt"};
  const del_case cases[] = {
      {"DEL ??.Msg > No.Msg", 1, {".hid.msg", "123.MSG", "77.MSG", "A.NDX", "NO.MSG", "b.ndx", "keep.txt"}, "NO.MSG", ""},
      {"del ??.msg>no.msg", 1, {".hid.msg", "123.MSG", "77.MSG", "A.NDX", "NO.MSG", "b.ndx", "keep.txt"}, "NO.MSG", ""},
      {"  Del   *.NDX   >   NO.NDX  ", 1, {".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "NO.NDX", "keep.txt"}, "NO.NDX", ""},
      {"DEL > NO.NDX *.NDX", 1, {".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "NO.NDX", "keep.txt"}, "NO.NDX", ""},
      {"DEL *.PTR > NO.PTR", 1, {".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "A.NDX", "NO.PTR", "b.ndx", "keep.txt"}, "NO.PTR", "File not found\r\n"},
      {"DEL KEEP.TXT", 1, {".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "A.NDX", "b.ndx"}, "", ""},
      {"DEL *.* > NUL", 1, {".hid.msg", "77.MSG", "NUL"}, "NUL", ""},
      {"DEL 77.MSG > out", 1, {".hid.msg", "1.MSG", "12.msg", "123.MSG", "77.MSG", "A.NDX", "OUT", "b.ndx", "keep.txt"}, "OUT", "File not found\r\n"},
      // Not DEL lines, or malformed ones: nothing happens.
      {"COPY a b", 0, all, "", ""},
      {"DELETE *.*", 0, all, "", ""},
      {"ERASE *.*", 0, all, "", ""},
      {"DEL", 0, all, "", ""},
      {"DEL > out", 0, all, "", ""},
      {"DEL *.NDX >", 0, all, "", ""},
      {"DEL *.NDX *.MSG", 0, all, "", ""},
      {"DEL *.NDX | more", 0, all, "", ""},
      {"DEL *.NDX < in", 0, all, "", ""},
      {"DEL *.NDX > a > b", 0, all, "", ""},
      {"", 0, all, "", ""},
  };
  for (const auto& c : cases) {
    // Made anew in each pass, so one case's deletions cannot affect the next.
    scratch_dir dir;
    populate(dir);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const int status = run_command_line(c.line);
    EXPECT_EQ(status == 0, c.status_is_zero == 1) << c.line;
    EXPECT_EQ(list_dir(dir.path()), c.left) << c.line;
    // Cases without a redirect skip the text check; there is no file to read.
    if (!c.redirect.empty()) {
      EXPECT_EQ(read_text(dir / c.redirect), c.messages) << c.line;
    }
  }
}

TEST_F(CommandLine, RedirectFileInThePatternIsKept) {
  scratch_dir dir;
  write_text(dir / "no.msg", "from an earlier run");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // No.Msg itself matches ??.Msg: it is replaced, not deleted.
  EXPECT_EQ(run_command_line("DEL ??.Msg > No.Msg"), 0);
  // The old no.msg reappears under its upper-case name. As it was the only match and was spared,
  // nothing was deleted, hence the message below.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"NO.MSG"}));
  EXPECT_EQ(read_text(dir / "NO.MSG"), "File not found\r\n");
}

TEST_F(CommandLine, AppendRedirect) {
  scratch_dir dir;
  write_text(dir / "LOG", "before\r\n");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // "log" must find the existing LOG and add to it instead of starting a second file.
  EXPECT_EQ(run_command_line("DEL *.X >> log"), 0);
  EXPECT_EQ(read_text(dir / "LOG"), "before\r\nFile not found\r\n");
}

TEST_F(CommandLine, MailDirectoryLengthLimit) {
  // "DEL %s??.Msg > %sNo.Msg" is 19 characters plus twice the directory:
  // a directory of 52 characters fits in 123, one of 53 does not.
  for (const std::size_t length : {52u, 53u}) {
    // The padding below needs a scratch path shorter than the target. If it takes 20 characters
    // with its slash, 31 letters and a final slash bring it to 52.
    scratch_dir base;
    std::string mail = base.path() + "/";
    ASSERT_LT(mail.size(), length);
    mail += std::string(length - mail.size() - 1, 'm') + "/";
    ASSERT_EQ(mail.size(), length);
    ASSERT_EQ(::mkdir(mail.c_str(), 0755), 0);
    write_text(mail + "1.MSG", "reply");
    const std::string line = "DEL " + mail + "??.Msg > " + mail + "No.Msg";
    const int status = run_command_line(line);
    if (length == 52) {
      EXPECT_EQ(line.size(), 123u);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(list_dir(mail), (std::vector<std::string>{"NO.MSG"}));
    } else {
      EXPECT_NE(status, 0);
      // The refusal comes before the redirect is opened, so not even an empty NO.MSG appears.
      EXPECT_EQ(list_dir(mail), (std::vector<std::string>{"1.MSG"}));
    }
  }
}

TEST_F(CommandLine, RedirectThatCannotBeCreatedDeletesNothing) {
  scratch_dir dir;
  write_text(dir / "1.MSG", "reply");
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // The redirect is opened before the search, so its failure must leave the matching 1.MSG in
  // place.
  EXPECT_NE(run_command_line("DEL ??.Msg > no-such-dir/No.Msg"), 0);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"1.MSG"}));
}

}  // namespace
}  // namespace dov::process

namespace dov::process {
namespace {

TEST(DeleteMatching, AnyDirectoryTheFileSystemCanName) {
  // 200 characters and more, blanks, a '>' and other bytes a command line
  // would have split or cut.
  scratch_dir base;
  // The blank after \x01 ends the escape; without it the b of "bytes" would be read as a further
  // hex digit.
  std::string dir = base.path() + "/mail dir > with | odd\x01 bytes";
  while (dir.size() < 200) dir += "/and more  blanks";
  // The loop above adds slashes as well, so several nested levels have to be made.
  std::filesystem::create_directories(dir);
  for (const char* n : {"1.MSG", "12.msg", "123.MSG", "keep.txt"}) write_text(dir + "/" + n, "x");
  EXPECT_EQ(delete_matching(dir, "??.Msg", dir + "/No.Msg"), 0);
  EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"123.MSG", "NO.MSG", "keep.txt"}));
  // Two files matched and were deleted, so there is no message to write.
  EXPECT_EQ(read_text(dir + "/NO.MSG"), "");
  // With a trailing '/' as well; none left now.
  EXPECT_EQ(delete_matching(dir + "/", "??.Msg", dir + "/No.Msg"), 0);
  EXPECT_EQ(read_text(dir + "/NO.MSG"), "File not found\r\n");
}

TEST(DeleteMatching, KeptFilesAreSparedUnderAnyPathToThem) {
  scratch_dir dir;
  for (const char* n : {"1.MSG", "2.MSG", "3.MSG"}) write_text(dir / n, "x");
  const std::string leaf = dir.path().substr(dir.path().rfind('/') + 1);
  // The first path leaves the directory and comes back, so its text differs from the one the
  // search yields and only the file's identity can match. 9.MSG does not exist; it must neither
  // fail the call nor spare 1.MSG and 3.MSG.
  const std::vector<std::string> keep = {dir.path() + "/../" + leaf + "/./2.MSG", dir / "9.MSG"};
  EXPECT_EQ(delete_matching(dir.path(), "??.Msg", "", keep), 0);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"2.MSG"}));
}

// A pipe where the messages go is neither waited on nor replaced: the
// command fails as it does where the file cannot be made.
TEST(DeleteMatching, RedirectThatIsAPipeIsRefusedNotWaitedOn) {
  scratch_dir dir;
  // Nobody reads from this pipe, so an ordinary blocking open for writing would hang the test.
  ASSERT_EQ(::mkfifo((dir / "NO.NDX").c_str(), 0644), 0);
  EXPECT_NE(delete_matching(dir.path(), "*.NDX", dir / "NO.NDX"), 0);
  struct stat st{};
  // lstat looks at the entry itself, which must still be a pipe and not a file put in its place.
  ASSERT_EQ(::lstat((dir / "NO.NDX").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A redirect file that cannot take the messages (here: no room for one
// byte) is a failed command, not a silent one.
TEST(DeleteMatching, MessagesThatCannotBeWrittenAreAFailure) {
  scratch_dir dir;
  write_text(dir / "1.MSG", "x");
  // The size limit and the ignored signal apply to the whole process, so a child takes them on and
  // the test runner keeps its own settings. The child leaves through _exit, which hands over the
  // status without running the exit handlers copied from the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // A limit of 0 lets the file be created but not grow. With SIGXFSZ ignored, the write reports
    // an error instead of killing the child.
    const struct rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    ::_exit(delete_matching(dir.path(), "*.NDX", dir / "NO.NDX"));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Rules out death by a signal, after which there would be no exit status to check.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  // NO.NDX was created before the search and is spared by it, so "File not found" was due and
  // could not be stored.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"1.MSG", "NO.NDX"}));
}

TEST(DeleteMatching, PatternWithADirectoryPartDeletesNothing) {
  scratch_dir dir;
  write_text(dir / "1.MSG", "x");
  EXPECT_NE(delete_matching(dir.path(), "../??.Msg", ""), 0);
  // An empty pattern is refused too, rather than taken to mean the directory itself.
  EXPECT_NE(delete_matching(dir.path(), "", ""), 0);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"1.MSG"}));
}

}  // namespace
}  // namespace dov::process
