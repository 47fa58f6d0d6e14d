/*
 * Checks program lookup, child starts, in-place loading and the shell by running small shell
 * scripts for real. The fixture gives a test two scratch directories, one as the current directory
 * and one at the front of PATH. A script put in the latter records its arguments in a file under
 * $PWD, and the test reads that file back beside the completion code, so word splitting, lookup
 * and status are checked end to end. Working directory and environment belong to the whole
 * process, so both are saved before they change and restored at the end.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/e2e.h"

namespace dov::process {
namespace {

using dov::test::read_text;
using dov::test::scratch_dir;
using dov::test::write_text;

// An assertion that fails here returns from this helper alone: the test is marked failed but its
// body goes on. The chmod sets the exact mode whatever the umask is.
void write_script(const std::string& path, const std::string& body, mode_t mode = 0755) {
  write_text(path, "#!/bin/sh\n" + body + "\n");
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Each test runs in a scratch directory as the current directory, with
// PATH (and the shell variables) put back afterwards.
class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = files::current_directory();
    // Saved ahead of the first assertion, because googletest still calls TearDown after a fatal
    // failure in SetUp. The values are copied, since a later setenv may invalidate what getenv
    // returned.
    for (const char* var : {"PATH", "COMSPEC", "SHELL"}) {
      const char* v = std::getenv(var);
      saved_.push_back({var, v != nullptr, v ? v : ""});
    }
    ASSERT_EQ(::chdir(work_.path().c_str()), 0);
    ASSERT_EQ(::mkdir((bin_.path() + "/sub").c_str(), 0755), 0);
    // A PATH holding only the scratch bin directory and the system tools
    // the scripts need.
    ::setenv("PATH", (bin_.path() + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    for (const auto& s : saved_) {
      if (s.set) {
        ::setenv(s.name.c_str(), s.value.c_str(), 1);
      } else {
        ::unsetenv(s.name.c_str());
      }
    }
  }

  scratch_dir work_;  // the current directory
  scratch_dir bin_;   // first in PATH

 private:
  struct saved_var {
    std::string name;
    // Tells an unset variable from an empty one, so that TearDown does not leave an empty variable
    // where there was none.
    bool set;
    std::string value;
  };
  std::string old_cwd_;
  std::vector<saved_var> saved_;
};

TEST_F(Process, OwnPathIsThisExecutable) {
  const std::string self = own_path();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  // Ties the test to the executable's path, which must contain this name.
  EXPECT_NE(self.find("process_test"), std::string::npos);
}

TEST_F(Process, FindProgramIgnoresCaseAndExe) {
  write_script(bin_ / "Qwk2Kyr", "exit 0");
  write_script(bin_ / "kyr2rep.exe", "exit 0");
  write_script(bin_ / "Kwil", "exit 0", 0644);  // not executable
  // A directory has execute permission too, so only the regular-file check keeps "Dov.Exe" from
  // matching it.
  ASSERT_EQ(::mkdir((bin_ / "dov").c_str(), 0755), 0);
  struct program_case {
    std::string asked;
    std::string found;
  };
  // Both sides lose an ".exe" ending before they are compared: "Kyr2Rep.Exe" and "kyr2rep.exe"
  // meet as "Kyr2Rep" and "kyr2rep". The path returned has the spelling on disk. The last case
  // shows that find_program stays in the directory it is given and does not turn to PATH.
  const program_case cases[] = {
      {bin_ / "Qwk2Kyr.Exe", bin_ / "Qwk2Kyr"},
      {bin_ / "QWK2KYR.EXE", bin_ / "Qwk2Kyr"},
      {bin_ / "qwk2kyr", bin_ / "Qwk2Kyr"},
      {bin_ / "Kyr2Rep.Exe", bin_ / "kyr2rep.exe"},
      {bin_ / "Kwil.Exe", ""},
      {bin_ / "Dov.Exe", ""},
      {bin_ / "Missing.Exe", ""},
      {work_ / "Qwk2Kyr.Exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(find_program(c.asked), c.found) << c.asked;
}

// A program a packet left in the current directory used to be run before
// the one on PATH.
TEST_F(Process, SearchPathNeverLooksInTheCurrentDirectory) {
  write_script(bin_ / "pkzip", "exit 0");
  write_script(bin_ / "Arj", "exit 0");
  // Would match "Arj" if one of the entries naming the current directory were searched, as they
  // stand before the scratch bin directory.
  write_script(work_ / "ARJ.EXE", "exit 0");
  write_script(work_ / "PACKER9.EXE", "exit 0");
  // Empty and relative entries name the current directory too.
  ::setenv("PATH", (":.:sub:" + bin_.path() + ":/usr/bin:/bin").c_str(), 1);
  EXPECT_EQ(search_path("PKZip.Exe"), bin_ / "pkzip");
  EXPECT_EQ(search_path("PKZip"), bin_ / "pkzip");
  EXPECT_EQ(search_path("Arj"), bin_ / "Arj");
  EXPECT_EQ(search_path("Packer9"), "");
  EXPECT_EQ(search_path("Nothing"), "");
  EXPECT_EQ(search_path(""), "");
}

// Every search along PATH (programs, the editor's configuration) takes the
// same directories: the absolute entries, in order.
TEST_F(Process, PathDirectoriesAreTheAbsoluteEntries) {
  // The second case splits into "", ".", "sub", "/a", "", "/b/" and ""; only the two that begin
  // with '/' remain, and "/b/" keeps its slash.
  const struct {
    const char* path;
    std::vector<std::string> expected;
  } cases[] = {
      {"/a:/b", {"/a", "/b"}},
      {":.:sub:/a::/b/:", {"/a", "/b/"}},
      {"", {}},
      {"relative", {}},
  };
  for (const auto& c : cases) {
    ::setenv("PATH", c.path, 1);
    EXPECT_EQ(path_directories(), c.expected) << c.path;
  }
  ::unsetenv("PATH");
  EXPECT_TRUE(path_directories().empty());
}

TEST_F(Process, CompletionCodes) {
  write_script(bin_ / "exit3", "exit 3");
  write_script(bin_ / "exit0", "exit 0");
  write_script(bin_ / "exit255", "exit 255");
  // The parent ignores SIGINT while it waits, and an ignored signal stays ignored across exec. The
  // script dies of its own signal only because spawn_and_wait resets SIGINT to its default in the
  // child.
  write_script(bin_ / "ctrlc", "kill -INT $$");
  write_script(bin_ / "killed", "kill -TERM $$");
  struct completion_case {
    const char* name;
    int completion;
  };
  // The signal cases give (1 << 8) | 2 = 258 for SIGINT and (2 << 8) | 15 = 527 for SIGTERM. Exit
  // status 255 still fits the low byte, with kind 0 above it.
  const completion_case cases[] = {
      {"Exit3.Exe", 3},
      {"EXIT0", 0},
      {"exit255", 255},
      {"CtrlC", (kind_interrupted << 8) | SIGINT},
      {"Killed", (kind_other_signal << 8) | SIGTERM},
  };
  for (const auto& c : cases) {
    const child_result r = run_child(c.name, "");
    EXPECT_TRUE(r.started) << c.name;
    EXPECT_EQ(r.completion, c.completion) << c.name;
  }
  // The completion code stays 0 when nothing started, so callers must look at `started` first.
  const child_result missing = run_child("NoSuch", " a b");
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.dos_error, dos_file_not_found);
}

TEST_F(Process, TailSplitAtBlanksAndLimitedTo127) {
  write_script(bin_ / "args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$PWD/args.out\"");
  // Leading, doubled and trailing blanks must not produce empty arguments; the brackets would show
  // them as "[]".
  const child_result r = run_child("Args", " m -e  MYBBS.REP\tMYBBS.MSG ");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.completion, 0);
  EXPECT_EQ(read_text(work_ / "args.out"), "[m][-e][MYBBS.REP][MYBBS.MSG]");

  // The leading blank counts: 1 + 126 is exactly the limit, and one more character is refused
  // before any program is looked for.
  const std::string tail127 = " " + std::string(126, 'x');
  EXPECT_TRUE(run_child("Args", tail127).started);
  EXPECT_EQ(read_text(work_ / "args.out"), "[" + std::string(126, 'x') + "]");
  const child_result refused = run_child("Args", tail127 + "x");
  EXPECT_FALSE(refused.started);
  EXPECT_TRUE(refused.tail_too_long);
}

// A bundle path holding a tab was split there, and zip moved the reader's
// files into an archive of the first word.
TEST_F(Process, OperandsStayWholeWordsSwitchesSplit) {
  write_script(bin_ / "args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$PWD/args.out\"");
  const child_result r = run_child_on("Args", "-m  -e", {"a\tb/MY BBS.REP", "MYBBS.MSG"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.completion, 0);
  EXPECT_EQ(read_text(work_ / "args.out"), "[-m][-e][a\tb/MY BBS.REP][MYBBS.MSG]");
  // Counted as 1 + 2 for the switches, 1 + 122 and 1 + 1 for the operands: 128, one too many. With
  // 121 it is 127 and runs.
  const child_result refused = run_child_on("Args", "-m", {std::string(122, 'x'), "y"});
  EXPECT_FALSE(refused.started);
  EXPECT_TRUE(refused.tail_too_long);
  EXPECT_TRUE(run_child_on("Args", "-m", {std::string(121, 'x'), "y"}).started);
}

TEST_F(Process, ArchiverEquivalents) {
  // Fake Unix archivers that record how they were called.
  for (const char* unix_name : {"zip", "unzip", "arj", "lha", "zoo"}) {
    // Status 4 marks a run of one of these fakes; the scripts under DOS names written later end
    // with 0.
    write_script(bin_ / unix_name, std::string("echo \"") + unix_name + " $*\" > \"$PWD/called\"; exit 4");
  }
  struct archiver_case {
    const char* dos_name;
    const char* tail;
    const char* called;
  };
  // Only PKZip and PKUnZip reach the table of equivalents. "ARJ.Exe", "LHA" and "Zoo" already
  // match the fakes by name, case ignored, in search_path.
  const archiver_case cases[] = {
      {"PKZip", " -m MYBBS.REP MYBBS.MSG", "zip -m MYBBS.REP MYBBS.MSG\n"},
      {"pkzip.exe", " -a x", "zip -a x\n"},
      {"PKUnZip", " -o -- MYBBS.REP MYBBS.MSG", "unzip -C -o -- MYBBS.REP MYBBS.MSG\n"},
      {"ARJ.Exe", " m -e X.REP X.MSG", "arj m -e X.REP X.MSG\n"},
      {"LHA", " a X", "lha a X\n"},
      {"Zoo", " a: X", "zoo a: X\n"},
  };
  for (const auto& c : cases) {
    ::unlink((work_ / "called").c_str());
    const child_result r = run_child(c.dos_name, c.tail);
    EXPECT_TRUE(r.started) << c.dos_name;
    EXPECT_EQ(r.completion, 4) << c.dos_name;
    EXPECT_EQ(read_text(work_ / "called"), c.called) << c.dos_name;
  }

  // A program under the DOS name comes first, on PATH; never one in the
  // current directory.
  write_script(work_ / "PKUNZIP.EXE", "echo planted > \"$PWD/called\"");
  write_script(bin_ / "PKZIP.EXE", "echo dos > \"$PWD/called\"");
  EXPECT_EQ(run_child("PKZip", " x").completion, 0);
  EXPECT_EQ(read_text(work_ / "called"), "dos\n");
  EXPECT_EQ(run_child("PKUnZip", " x").completion, 4);
  EXPECT_EQ(read_text(work_ / "called"), "unzip -C x\n");

  // find_child names what run_child starts.
  EXPECT_EQ(find_child("PKZip"), bin_ / "PKZIP.EXE");
  EXPECT_EQ(find_child("PKUnZip"), bin_ / "unzip");
  EXPECT_EQ(find_child("PKArc"), "");

  // With neither, the start fails as "not found".
  ::setenv("PATH", "/nonexistent", 1);
  // The table still knows PKUnZip, but its "unzip" is looked for along the same PATH and is not
  // found either.
  const child_result r = run_child("PKUnZip", " x");
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.dos_error, dos_file_not_found);
  EXPECT_EQ(find_child("PKUnZip"), "");
}

TEST_F(Process, RealZipRoundTripMatchesMemberCaseInsensitively) {
  ::setenv("PATH", "/usr/bin:/bin", 1);
  if (search_path("zip").empty() || search_path("unzip").empty()) GTEST_SKIP() << "zip/unzip not installed";
  write_text(work_ / "MYBBS.MSG", "replies");
  // The default pack and unpack rows: "PKZip -m" moves the file into the
  // packet, "PKUnZip -o" brings it back although asked for in other case.
  ASSERT_EQ(run_child("PKZip", " -m MYBBS.REP MYBBS.MSG").completion, 0);
  EXPECT_FALSE(files::exists(work_ / "MYBBS.MSG"));
  // The -C that run_child puts first lets "MyBbs.Msg" match the stored member, which is unpacked
  // under its stored name.
  ASSERT_EQ(run_child("PKUnZip", " -o MYBBS.REP MyBbs.Msg").completion, 0);
  EXPECT_EQ(read_text(work_ / "MYBBS.MSG"), "replies");
  // unzip's own status for a member not in the archive.
  EXPECT_EQ(run_child("PKUnZip", " -o MYBBS.REP OTHER.MSG").completion, 11);
}

TEST_F(Process, ExecInPlaceFailures) {
  write_text(work_ / "plain", "not a program");
  // The literal is split because 'E' is a hex digit and would be read as part of the \x escape.
  write_text(work_ / "junk", "\x7f" "ELF junk");
  ASSERT_EQ(::chmod((work_ / "junk").c_str(), 0755), 0);
  // These calls can run in the test process itself because a failed execve returns. The errors are
  // ENOENT, EACCES and ENOEXEC in turn; execve does not hand an unrecognized file to a shell.
  EXPECT_EQ(exec_in_place(work_ / "missing", {"a"}), dos_file_not_found);
  EXPECT_EQ(exec_in_place(work_ / "plain", {}), dos_access_denied);
  EXPECT_EQ(exec_in_place(work_ / "junk", {}), dos_bad_format);
}

TEST_F(Process, ExecInPlaceReplacesTheProcess) {
  write_script(bin_ / "conv", "printf '%s|' \"$@\" > \"$PWD/exec.out\"; exit 7");
  // A successful call replaces its process, so it is made in a fork. The child reaches _exit only
  // if the load failed; 99 cannot be mistaken for the script's 7, and _exit keeps the child from
  // running the rest of the tests.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    exec_in_place(bin_ / "conv", {"C:/MAIL/*.Msg", "1"});
    ::_exit(99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  // The '*' arrives unexpanded, as no shell handles the arguments on the way.
  EXPECT_EQ(read_text(work_ / "exec.out"), "C:/MAIL/*.Msg|1|");
}

TEST_F(Process, ShellFromComspecThenShell) {
  write_script(bin_ / "myshell", "echo \"$*\" > \"$PWD/shell.out\"; exit 5");
  ::setenv("COMSPEC", (bin_ / "myshell").c_str(), 1);
  ::setenv("SHELL", "/nonexistent", 1);
  // SHELL names a missing file here, so falling through to it would give -1 instead of 5.
  EXPECT_EQ(run_shell("dir *.msg"), 5);
  EXPECT_EQ(read_text(work_ / "shell.out"), "-c dir *.msg\n");
  // An empty command adds no "-c", so the script sees no arguments and echoes a bare newline.
  EXPECT_EQ(run_shell(""), 5);
  EXPECT_EQ(read_text(work_ / "shell.out"), "\n");

  ::unsetenv("COMSPEC");
  ::setenv("SHELL", "/bin/sh", 1);
  EXPECT_EQ(run_shell("exit 6"), 6);
  ::unsetenv("SHELL");
  EXPECT_EQ(run_shell("exit 0"), 0);
  ::setenv("SHELL", "/nonexistent", 1);
  // /bin/sh stands in only when both variables are unset or empty, not when the chosen shell fails
  // to start.
  EXPECT_EQ(run_shell("exit 0"), -1);
}

}  // namespace
}  // namespace dov::process
