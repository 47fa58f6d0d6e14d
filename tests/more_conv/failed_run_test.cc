// Runs of ReFlag, Esc2Txt and UnPost that cannot finish change nothing:
// another run holding the directory, a write that fails. An input that
// cannot be opened is named with the system's reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/mailbag_format.h"
#include "formats/reply_fixture.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"
#include "platform/unit_of_work.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

constexpr const char* flock_program = "/usr/bin/flock";

// While another run holds the directory a converter writes in, it stops
// with code 23. The other run is flock(1), holding the directory while it
// starts the converter.
TEST(OneRunAtATime, ABusyDirectoryIsCode23WithNothingChanged) {
  if (!std::filesystem::exists(flock_program)) GTEST_SKIP() << "flock(1) is needed";
  struct {
    const char* converter;
    const char* source;
  } cases[] = {{"reflag", "MAIL1IDX.KYR"}, {"esc2txt", "WELCOME.ANS"}, {"unpost", "*"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.converter);
    test::scratch_dir dir;
    test::write_text(dir / "MAIL1IDX.KYR", std::string(12, '\0'));
    test::write_text(dir / "WELCOME.ANS", "hello\r\n");
    test::write_text(dir / "Response.Kyr", "");
    const test::dir_snapshot before = test::snapshot(dir.path());
    test::run_options o;
    o.cwd = dir.path();
    o.args = {"--nonblock", dir.path(), test::bin(c.converter), c.source, "1", "0", "1", "1", "7", "65535"};
    const test::run_result r = test::run(flock_program, o);
    EXPECT_EQ(r.status, 23) << r.err;
    EXPECT_NE(r.err.find(dir.path()), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
    EXPECT_EQ(test::list_dir(dir.path()), (std::vector<std::string>{"MAIL1IDX.KYR", "Response.Kyr", "WELCOME.ANS"}));
  }
}

// A reply message file of the board MYBBS holding one reply with `text`.
std::string message_file(const std::string& text) {
  dov::fixture::reply_entry entry;
  const reply::reply_record record = reply::parse_reply_record(dov::fixture::response_record(entry));
  const qwk_block::bytes first = reply::first_block("MYBBS");
  return std::string(first.begin(), first.end()) +
         reply::reply_blocks(record, "JANE DOE", text, reply::build_trailer("x", {}, "MYBBS", "1.00"), 77, {});
}

// The inputs of the write-failure runs: an index of 200 records, two
// ANSI files whose text passes 2 KiB, an old output of 1500 bytes,
// Response.Kyr of 13 records (one more passes 2 KiB; the packet itself
// stays below it for the archiver) and a reply packet MYBBS.REP.
void write_inputs(const std::string& dir) {
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + std::string(60, '.') + "\r\n";
  std::string index;
  for (std::uint16_t n = 1; n <= 200; ++n) {
    const auto record = mailbag::encode_index({n, 0, 0, 0, 0});
    index.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  test::write_text(dir + "/MAIL1IDX.KYR", index);
  test::write_text(dir + "/BIG.ANS", lines);
  test::write_text(dir + "/OLD.ANS", lines);
  test::write_text(dir + "/OLD.TXT", std::string(1500, 'o'));
  test::write_text(dir + "/RESPONSE.KYR",
                   dov::fixture::response_file(std::vector<dov::fixture::reply_entry>(13)));
  test::write_text(dir + "/MYBBS.MSG", message_file("Hello\r\n"));
  test::run_options zip;
  zip.cwd = dir;
  zip.args = {"-q", "-m", "MYBBS.REP", "MYBBS.MSG"};
  ASSERT_EQ(test::run("/usr/bin/zip", zip).status, 0);
}

struct write_case {
  const char* name;
  const char* converter;
  std::vector<std::string> args;
  const char* detail;  // the file that cannot be written
};

const std::vector<write_case>& write_cases() {
  static const std::vector<write_case> cases = {
      {"reflag", "reflag", {"MAIL1IDX.KYR", "1", "0", "0", "1", "7", "65535"}, "MAIL1IDX.KYR"},
      {"esc2txt, new", "esc2txt", {"BIG.ANS", "1", "0", "0", "0", "7", "65535"}, "BIG.TXT"},
      {"esc2txt, appended", "esc2txt", {"OLD.ANS", "1", "0", "1", "0", "7", "65535"}, "OLD.TXT"},
      {"unpost", "unpost", {"MYBBS", "1", "0", "0", "0", "7", "65535"}, "Response.Kyr"},
  };
  return cases;
}

// The converter of `c` in `dir`, under a limit of 2 KiB a file when
// `limited`; a file-size signal ends it unless `ignore_signal`.
test::run_result run_case(const write_case& c, const std::string& dir, bool limited, bool ignore_signal) {
  test::run_options o;
  o.cwd = dir;
  const std::string limit = std::string(ignore_signal ? "trap '' XFSZ; " : "") + (limited ? "ulimit -f 4; " : "");
  o.args = {"-c", limit + "exec \"$0\" \"$@\"", test::bin(c.converter)};
  o.args.insert(o.args.end(), c.args.begin(), c.args.end());
  return test::run("/bin/sh", o);
}

// Every file larger than 2 KiB cannot be written (SIGXFSZ ignored, so the
// write fails instead of ending the program): code 3 with the file's name,
// and the directory as it was, an extended file cut back.
TEST(FailedWrite, Code3AndNothingChanged) {
  for (const write_case& c : write_cases()) {
    SCOPED_TRACE(c.name);
    test::scratch_dir dir;
    write_inputs(dir.path());
    const test::dir_snapshot before = test::snapshot(dir.path());
    const std::vector<std::string> names = test::list_dir(dir.path());
    const test::run_result r = run_case(c, dir.path(), true, true);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.detail), std::string::npos) << r.err;
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
    EXPECT_EQ(test::list_dir(dir.path()), names);
  }
}

// What a run killed in the middle of its writes leaves: the files it was
// writing through its unit of work, and the journal, never committed. A
// child process writes them and ends at once, as a kill would end it.
void leave_killed_run(const std::string& dir, const std::string& journal, const std::string& extended,
                      const std::string& replaced) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) std::_Exit(1);
    files::unit_of_work work(journal);
    for (const std::string& name : {extended, replaced}) {
      if (name.empty()) continue;
      files::output_file* f = name == extended ? work.extend(name, files::name_case::package)
                                               : work.replace(name, files::name_case::package);
      if (f == nullptr) std::_Exit(1);
      f->write(std::string(300, 'k'));
      if (!f->flush()) std::_Exit(1);
    }
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The next run undoes what a killed one left (its journal) before it reads
// anything, and ends as a run that was never killed.
TEST(KilledRun, TheNextRunUndoesItAndFinishes) {
  struct {
    const char* journal;
    const char* extended;
    const char* replaced;
  } leftovers[] = {
      {".REFLAG.JNL", "", "MAIL1IDX.KYR"},
      {".ESC2TXT.JNL", "", "BIG.TXT"},
      {".ESC2TXT.JNL", "OLD.TXT", ""},
      {".UNPOST.JNL", "RESPONSE.KYR", "14.MSG"},  // records whose texts are not there
  };
  for (std::size_t i = 0; i < write_cases().size(); ++i) {
    const write_case& c = write_cases()[i];
    SCOPED_TRACE(c.name);
    test::scratch_dir killed, whole;
    write_inputs(killed.path());
    // The same bytes in both (a zip made twice may differ in its times).
    for (const std::string& name : test::list_dir(killed.path()))
      test::write_text(whole / name, test::read_text(killed / name));
    const test::dir_snapshot before = test::snapshot(killed.path());
    leave_killed_run(killed.path(), leftovers[i].journal, leftovers[i].extended, leftovers[i].replaced);
    ASSERT_NE(test::list_dir(killed.path()), test::list_dir(whole.path())) << "the killed run left its journal";
    ASSERT_EQ(run_case(c, killed.path(), false, false).status, 0);
    ASSERT_EQ(run_case(c, whole.path(), false, false).status, 0);
    EXPECT_EQ(test::differences(test::snapshot(whole.path()), test::snapshot(killed.path())), "");
    EXPECT_EQ(test::list_dir(killed.path()), test::list_dir(whole.path()));
  }
}

// An input that does not open stops the run with code 1: the box's three
// lines on standard error name the file as given, and a fourth gives the
// system's reason where a system call gave one (a pipe has none).
TEST(FailedOpen, TheSystemsReasonFollowsTheBox) {
  enum class entry { missing, directory, fifo };
  struct {
    const char* converter;
    const char* source;
    entry what;
    int reason;  // 0: no reason line
  } cases[] = {
      {"reflag", "MAIL1IDX.KYR", entry::missing, ENOENT},
      {"reflag", "MAIL1IDX.KYR", entry::directory, EISDIR},
      {"reflag", "MAIL1IDX.KYR", entry::fifo, 0},
      {"esc2txt", "WELCOME.ANS", entry::missing, ENOENT},
      {"esc2txt", "WELCOME.ANS", entry::directory, EISDIR},
      {"esc2txt", "WELCOME.ANS", entry::fifo, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.converter) + " " + std::to_string(static_cast<int>(c.what)));
    test::scratch_dir dir;
    if (c.what == entry::directory) std::filesystem::create_directory(dir / c.source);
    if (c.what == entry::fifo) {
      ASSERT_EQ(::mkfifo((dir / c.source).c_str(), 0600), 0);
    }
    test::run_options o;
    o.cwd = dir.path();
    o.args = {c.source, "1", "0", "1", "1", "7", "65535"};
    o.unset_env = {"DOV_VIDEO"};
    const test::run_result r = test::run(test::bin(c.converter), o);
    EXPECT_EQ(r.status, 1) << r.err;
    std::string expected = std::string("Sorry, it seems like something went wrong [1]:\nI cannot open file ...\n") +
                           c.source + "\n";
    if (c.reason != 0) expected += std::string("System error: ") + std::strerror(c.reason) + "\n";
    EXPECT_EQ(r.err, expected);
  }
}

}  // namespace
}  // namespace dov
