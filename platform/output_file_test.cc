#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/unit_of_work.h"
#include "tests/support/e2e.h"

namespace dov::files {
namespace {

using dov::test::list_dir;
using dov::test::read_text;
using dov::test::scratch_dir;
using dov::test::write_text;

using names = std::vector<std::string>;

// A file-size limit for the test's own process (SIGXFSZ ignored by the
// writer, so writes fail with EFBIG as on a full disk); lifted again at
// the end of the scope.
class size_limit {
 public:
  explicit size_limit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit r = old_;
    r.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &r);
  }
  ~size_limit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_{};
};

TEST(OutputFile, ReplacementAppearsOnlyWhenPublished) {
  scratch_dir dir;
  write_text(dir / "MAIL.KYR", "old");
  output_file f;
  ASSERT_TRUE(f.open_replace(dir / "mail.kyr", name_case::package));
  f.write("new text");
  ASSERT_TRUE(f.finish());
  // Whole and on the disk under a name no directory search shows.
  EXPECT_EQ(read_text(dir / "MAIL.KYR"), "old");
  EXPECT_EQ(list_dir(dir.path()), (names{".MAIL.KYR.new", "MAIL.KYR"}));
  ASSERT_TRUE(f.publish());
  EXPECT_EQ(list_dir(dir.path()), (names{"MAIL.KYR"}));
  EXPECT_EQ(read_text(dir / "MAIL.KYR"), "new text");
}

TEST(OutputFile, ReplacementTakesTheNameOfAnOtherCaseTwin) {
  scratch_dir dir;
  write_text(dir / "Mail.Kyr", "old");
  output_file f;
  ASSERT_TRUE(f.open_replace(dir / "Mail.Kyr", name_case::package));
  f.write("new");
  ASSERT_TRUE(f.finish() && f.publish());
  EXPECT_EQ(list_dir(dir.path()), (names{"MAIL.KYR"}));
  EXPECT_EQ(read_text(dir / "MAIL.KYR"), "new");
}

TEST(OutputFile, AbandonLeavesEverythingAsBefore) {
  scratch_dir dir;
  write_text(dir / "KEEP.KYR", "old");
  write_text(dir / "GROW.KYR", "start");
  {
    output_file replaced, extended, created;
    ASSERT_TRUE(replaced.open_replace(dir / "KEEP.KYR", name_case::package));
    ASSERT_TRUE(extended.open_extend(dir / "grow.kyr", name_case::package));
    ASSERT_TRUE(created.open_extend(dir / "NEW.KYR", name_case::package));
    EXPECT_EQ(extended.start_length(), 5);
    EXPECT_TRUE(created.created());
    for (output_file* f : {&replaced, &extended, &created}) f->write(std::string(100000, 'x'));
    EXPECT_EQ(extended.offset(), 100005);
    // Durable, not yet published: still undone.
    ASSERT_TRUE(extended.finish());
    replaced.abandon();
    extended.abandon();
  }  // `created` abandoned by its destructor
  EXPECT_EQ(list_dir(dir.path()), (names{"GROW.KYR", "KEEP.KYR"}));
  EXPECT_EQ(read_text(dir / "GROW.KYR"), "start");
  EXPECT_EQ(read_text(dir / "KEEP.KYR"), "old");
}

TEST(OutputFile, ExtendsOnlyOrdinaryFiles) {
  scratch_dir dir;
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/null", (dir / "device").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "DIR").c_str(), 0755), 0);
  write_text(dir / "target", "t");
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "LINK.KYR").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "echo.log").c_str()), 0);
  struct extend_case {
    const char* name;
    name_case nc;
    bool opens;
  };
  const extend_case cases[] = {
      {"PIPE", name_case::as_given, false},    // never waits for a reader
      {"device", name_case::as_given, false},  // a link to a device
      {"DIR", name_case::as_given, false},
      {"LINK.KYR", name_case::package, false},  // never written through
      {"echo.log", name_case::as_given, true},  // a user's link to a file
  };
  for (const extend_case& c : cases) {
    output_file f;
    EXPECT_EQ(f.open_extend(dir / c.name, c.nc), c.opens) << c.name;
  }
}

// A device, pipe or socket where an output goes stays what it is: every
// way of writing a file refuses it (no temporary is left either), as does
// an other-case twin of the name; a rename never lands on one.
TEST(OutputFile, DeviceFifoOrSocketIsNeverReplaced) {
  using dov::test::special_kind;
  for (const special_kind kind : {special_kind::fifo, special_kind::socket, special_kind::device}) {
    for (const char* on_disk : {"USER1.KYR", "user1.kyr"}) {
      scratch_dir dir;
      const std::string target = dir / on_disk;
      if (!dov::test::make_special(target, kind)) {
        EXPECT_EQ(kind, special_kind::device) << "cannot make a " << dov::test::kind_name(kind);
        continue;
      }
      const std::string what = std::string(dov::test::kind_name(kind)) + " " + on_disk;
      {
        output_file f;
        errno = 0;
        EXPECT_FALSE(f.open_replace(dir / "User1.Kyr", name_case::package)) << what;
        EXPECT_EQ(errno, special_file_error) << what;
      }
      {
        output_file f;
        EXPECT_FALSE(f.open_extend(dir / "User1.Kyr", name_case::package)) << what;
      }
      EXPECT_EQ(create(dir / "User1.Kyr", name_case::package), nullptr) << what;
      EXPECT_EQ(create(target, name_case::as_given), nullptr) << what;
      EXPECT_EQ(open_append(target, name_case::as_given), nullptr) << what;
      write_text(dir / "new", "text");
      EXPECT_FALSE(rename(dir / "new", dir / "User1.Kyr")) << what;
      EXPECT_TRUE(dov::test::is_kind(target, kind)) << what;
      names expected{"new", on_disk};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(list_dir(dir.path()), expected) << what;
    }
  }
}

TEST(OutputFile, FailedWriteIsRememberedAndNothingIsPublished) {
  scratch_dir dir;
  write_text(dir / "BIG.KYR", "old");
  output_file f;
  {
    size_limit limit(100000);
    ASSERT_TRUE(f.open_replace(dir / "BIG.KYR", name_case::package));
    for (int i = 0; i < 20; ++i) f.write(std::string(10000, 'x'));
    f.flush();
  }
  EXPECT_TRUE(f.failed());
  EXPECT_EQ(f.error(), EFBIG);
  EXPECT_FALSE(f.finish());
  EXPECT_FALSE(f.publish());
  f.abandon();
  EXPECT_EQ(list_dir(dir.path()), (names{"BIG.KYR"}));
  EXPECT_EQ(read_text(dir / "BIG.KYR"), "old");
}

// ---- unit_of_work -------------------------------------------------------

// Writes a journal as a run would: its first record names its own file.
void write_journal(const std::string& path, const std::string& records) {
  write_text(path, "");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  write_text(path, "I " + std::to_string(st.st_ino) + " " + std::to_string(st.st_dev) + '\0' + records);
}

// Two old files, A replaced and B extended by the unit of work.
class UnitOfWork : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text(dir_ / "A.KYR", "old a");
    write_text(dir_ / "B.KYR", "old b");
    a_ = work_.replace(dir_ / "A.KYR", name_case::package);
    b_ = work_.extend(dir_ / "B.KYR", name_case::package);
    ASSERT_TRUE(a_ && b_);
    a_->write("new a");
  }
  scratch_dir dir_;
  unit_of_work work_{dir_ / ".JOURNAL"};
  output_file* a_ = nullptr;
  output_file* b_ = nullptr;
};

TEST_F(UnitOfWork, CommitPublishesEveryFileThenDeletesTheInput) {
  write_text(dir_ / "INPUT.DAT", "used up");
  work_.delete_when_committed(dir_ / "INPUT.DAT");
  b_->write(" more");
  EXPECT_EQ(work_.commit(), nullptr);
  EXPECT_TRUE(work_.committed());
  EXPECT_EQ(list_dir(dir_.path()), (names{"A.KYR", "B.KYR"}));
  EXPECT_EQ(read_text(dir_ / "A.KYR"), "new a");
  EXPECT_EQ(read_text(dir_ / "B.KYR"), "old b more");
}

TEST_F(UnitOfWork, OneFailedFileRollsBackTheWholeSetAndKeepsTheInput) {
  write_text(dir_ / "INPUT.DAT", "used up");
  work_.delete_when_committed(dir_ / "INPUT.DAT");
  output_file* c = work_.extend(dir_ / "C.KYR", name_case::package);
  ASSERT_TRUE(c);
  c->write("c");
  {
    size_limit limit(4096);
    b_->write(std::string(10000, 'b'));
    b_->flush();
  }
  EXPECT_EQ(work_.commit(), b_);
  EXPECT_EQ(list_dir(dir_.path()), (names{"A.KYR", "B.KYR", "INPUT.DAT"}));
  EXPECT_EQ(read_text(dir_ / "A.KYR"), "old a");
  EXPECT_EQ(read_text(dir_ / "B.KYR"), "old b");
}

TEST_F(UnitOfWork, FileMadeByAnotherProgramGoesWithARollbackAndStaysWithACommit) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    unit_of_work work(dir_ / ".JOURNAL2");
    ASSERT_TRUE(work.will_be_made(dir_ / "UNPACKED.MSG"));
    write_text(dir_ / "UNPACKED.MSG", "half made");  // as the archiver would
    ASSERT_TRUE(work.extend(dir_ / "UNPACKED.MSG", name_case::package));
    if (commit) {
      EXPECT_EQ(work.commit(), nullptr);
      EXPECT_EQ(read_text(dir_ / "UNPACKED.MSG"), "half made");
    } else {
      work.rollback();
      EXPECT_EQ(list_dir(dir_.path()), (names{".A.KYR.new", ".JOURNAL", "A.KYR", "B.KYR"}));
    }
  }
}

// A set of new and extended files has no commit point: one that cannot be
// put in place undoes those that already were (the new file used to stay,
// beside an extended file cut back or not).
TEST(UnitOfWorkRun, NewFilesAlreadyInPlaceGoWhenALaterOneCannotBe) {
  scratch_dir dir;
  write_text(dir / "B.KYR", "old b");
  unit_of_work work(dir / ".JOURNAL");
  output_file* a = work.replace(dir / "A.KYR", name_case::package);
  output_file* b = work.extend(dir / "B.KYR", name_case::package);
  output_file* c = work.replace(dir / "C.KYR", name_case::package);
  ASSERT_TRUE(a && b && c);
  a->write("new a");
  b->write(" more");
  c->write("new c");
  // Something takes C's name meanwhile: its rename fails.
  ASSERT_EQ(::mkdir((dir / "C.KYR").c_str(), 0755), 0);
  EXPECT_EQ(work.commit(), c);
  EXPECT_FALSE(work.committed());
  EXPECT_EQ(list_dir(dir.path()), (names{"B.KYR", "C.KYR"}));
  EXPECT_EQ(read_text(dir / "B.KYR"), "old b");
}

// The child writes into `dir` and ends as `how` says; the parent checks
// what is left.
void child_writes_and(const std::string& dir, void (*how)()) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* work = new unit_of_work(dir + "/.JOURNAL");  // no destructor runs
    output_file* a = work->replace(dir + "/A.KYR", name_case::package);
    output_file* b = work->extend(dir + "/B.KYR", name_case::package);
    output_file* c = work->extend(dir + "/C.KYR", name_case::package);
    if (!a || !b || !c) ::_exit(99);
    a->write("new a");
    b->write(std::string(50000, 'b'));
    c->write("c");
    b->flush();
    how();
    ::_exit(98);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 98) << WEXITSTATUS(status);
}

TEST(UnitOfWorkRun, ExitRollsBack) {
  // fatal_error ends the program through exit(): no destructor, but the
  // set is still undone.
  scratch_dir dir;
  write_text(dir / "A.KYR", "old a");
  write_text(dir / "B.KYR", "old b");
  child_writes_and(dir.path(), [] { std::exit(3); });
  EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
  EXPECT_EQ(read_text(dir / "A.KYR"), "old a");
  EXPECT_EQ(read_text(dir / "B.KYR"), "old b");
}

TEST(UnitOfWorkRun, NextRunUndoesAKilledOne) {
  scratch_dir dir;
  write_text(dir / "A.KYR", "old a");
  write_text(dir / "B.KYR", "old b");
  child_writes_and(dir.path(), [] { ::raise(SIGKILL); });
  EXPECT_EQ(list_dir(dir.path()), (names{".A.KYR.new", ".JOURNAL", "A.KYR", "B.KYR", "C.KYR"}));
  EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
  EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
  EXPECT_EQ(read_text(dir / "B.KYR"), "old b");
  // Nothing left to recover.
  EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
}

TEST(UnitOfWorkRun, FileMadeByAnotherProgramForAKilledRunIsRemoved) {
  scratch_dir dir;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* work = new unit_of_work(dir / ".JOURNAL");  // no destructor runs
    if (!work->will_be_made(dir / "UNPACKED.MSG")) ::_exit(99);
    write_text(dir / "UNPACKED.MSG", "half made");
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
  EXPECT_EQ(list_dir(dir.path()), names{});
}

TEST(UnitOfWorkRun, KilledRunThroughALinkIsUndoneInTheFileItNames) {
  scratch_dir dir;
  write_text(dir / "real.log", "old log");
  ASSERT_EQ(::symlink("real.log", (dir / "echo.log").c_str()), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* work = new unit_of_work(dir / ".JOURNAL");
    output_file* f = work->extend(dir / "echo.log", name_case::as_given);
    if (!f) ::_exit(99);
    f->write(std::string(1000, 'x'));
    f->flush();
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
  EXPECT_EQ(read_text(dir / "real.log"), "old log");
  EXPECT_EQ(list_dir(dir.path()), (names{"echo.log", "real.log"}));
}

TEST(UnitOfWorkRun, KilledAfterTheCommitPointIsFinished) {
  // What a run killed between its commit point and the end leaves: a
  // whole temporary not yet renamed, an input not yet deleted. Without the
  // commit point the same journal is undone.
  for (const bool committed : {true, false}) {
    SCOPED_TRACE(committed ? "after the commit point" : "before it");
    scratch_dir dir;
    write_text(dir / "A.KYR", "old a");
    write_text(dir / ".A.KYR.new", "new a");
    write_text(dir / "B.KYR", "old b and more");
    write_text(dir / "INPUT.DAT", "used up");
    const std::string temporary = dir / ".A.KYR.new";
    std::string journal = "T " + std::to_string(temporary.size()) + " " + temporary + (dir / "A.KYR") + '\0' +
                          "X 5 " + (dir / "B.KYR") + '\0' + "D 0 " + (dir / "INPUT.DAT") + '\0';
    if (committed) journal += std::string("K 0 .") + '\0';
    write_journal(dir / ".JOURNAL", journal);
    EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
    if (committed) {
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
      EXPECT_EQ(read_text(dir / "A.KYR"), "new a");
      EXPECT_EQ(read_text(dir / "B.KYR"), "old b and more");
    } else {
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR", "INPUT.DAT"}));
      EXPECT_EQ(read_text(dir / "A.KYR"), "old a");
      EXPECT_EQ(read_text(dir / "B.KYR"), "old b");
    }
  }
}

// The journal used to name paths only: a killed run's successor deleted a
// new packet's files that had taken the inputs' names, and cut back a
// mailbag put in the extended one's place.
TEST(UnitOfWorkRun, RecoveryActsOnlyOnTheSameFile) {
  enum class meanwhile { nothing, replaced, grown };
  const struct {
    const char* name;
    meanwhile input;
    meanwhile extended;
  } cases[] = {
      {"unchanged", meanwhile::nothing, meanwhile::nothing},
      {"new input of that name", meanwhile::replaced, meanwhile::nothing},
      {"input grown", meanwhile::grown, meanwhile::nothing},
      {"extended file replaced", meanwhile::nothing, meanwhile::replaced},
  };
  for (const bool committed : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (committed ? ", after the commit point" : ", before it"));
      scratch_dir dir;
      write_text(dir / "B.KYR", "old b");
      write_text(dir / "INPUT.DAT", "used up");
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        auto* work = new unit_of_work(dir / ".JOURNAL");  // no destructor runs
        output_file* b = work->extend(dir / "B.KYR", name_case::package);
        if (!b) ::_exit(99);
        b->write(" more");
        // Deleted by the caller after the commit: the kill falls between.
        work->deleted_after_commit(dir / "INPUT.DAT");
        if (committed && work->commit() != nullptr) ::_exit(98);
        if (!committed) b->flush();
        ::raise(SIGKILL);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status));
      ::usleep(10000);  // a new file's time differs from the old one's
      if (c.input == meanwhile::replaced) {
        write_text(dir / "NEW.DAT", "used up");
        ASSERT_EQ(::rename((dir / "NEW.DAT").c_str(), (dir / "INPUT.DAT").c_str()), 0);
      }
      if (c.input == meanwhile::grown) write_text(dir / "INPUT.DAT", "used up, and a new reply");
      const std::string b_before = read_text(dir / "B.KYR");
      if (c.extended == meanwhile::replaced) {
        write_text(dir / "NEW.KYR", "another mailbag, longer");
        ASSERT_EQ(::rename((dir / "NEW.KYR").c_str(), (dir / "B.KYR").c_str()), 0);
      }
      const std::string input_before = read_text(dir / "INPUT.DAT");
      std::vector<std::string> left;
      EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL", &left));
      const bool input_kept = !committed || c.input != meanwhile::nothing;
      EXPECT_EQ(dov::test::file_exists(dir / "INPUT.DAT"), input_kept);
      if (input_kept) {
        EXPECT_EQ(read_text(dir / "INPUT.DAT"), input_before);
      }
      std::vector<std::string> expected_left;
      if (committed && c.input != meanwhile::nothing) expected_left.push_back(dir / "INPUT.DAT");
      if (!committed && c.extended == meanwhile::replaced) expected_left.push_back(dir / "B.KYR");
      EXPECT_EQ(left, expected_left);
      if (c.extended == meanwhile::replaced) {
        EXPECT_EQ(read_text(dir / "B.KYR"), "another mailbag, longer");
      } else {
        EXPECT_EQ(read_text(dir / "B.KYR"), committed ? b_before : "old b");
      }
      EXPECT_FALSE(dov::test::file_exists(dir / ".JOURNAL"));
    }
  }
}

TEST(UnitOfWorkRun, DamagedOrForeignJournalUndoesOnlyWholeRecordsOfItsOwn) {
  scratch_dir dir;
  write_text(dir / "B.KYR", "0123456789");
  write_text(dir / "C.KYR", "keep");
  const std::string b = dir / "B.KYR";
  const std::string c = dir / "C.KYR";
  const std::string cut_short = std::string("X 4 ") + b + '\0' + "C 0 " + c;  // the second record cut short
  struct journal_case {
    std::string records;
    bool own;            // written with the identity of its file
    const char* b_left;  // what B.KYR holds after the recovery
  };
  const journal_case cases[] = {
      {"", true, "0123456789"},
      {"garbage without an end", true, "0123456789"},
      {std::string("X -1 ") + b + '\0' + "Z 0 " + c + '\0' + "X 4" + '\0' + "X 4x " + b + '\0', true, "0123456789"},
      {cut_short, true, "0123"},
      // The same records in a file that did not make them (a board's
      // archive can hold a file of that name): never acted on.
      {cut_short, false, "0123456789"},
      {"I 1 1" + std::string(1, '\0') + cut_short, false, "0123456789"},
  };
  for (const journal_case& j : cases) {
    SCOPED_TRACE(j.records);
    write_text(b, "0123456789");
    if (j.own) {
      write_journal(dir / ".JOURNAL", j.records);
    } else {
      write_text(dir / ".JOURNAL", j.records);
    }
    EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
    EXPECT_EQ(read_text(b), j.b_left);
    EXPECT_EQ(read_text(c), "keep");
    EXPECT_FALSE(dov::test::file_exists(dir / ".JOURNAL"));
  }
}

// ---- directory_lock -----------------------------------------------------

TEST(DirectoryLock, OneHolderAtATime) {
  scratch_dir dir;
  directory_lock first, second;
  EXPECT_EQ(first.acquire(dir.path()), directory_lock::result::locked);
  // Another open of the directory is another holder, as another process is.
  EXPECT_EQ(second.acquire(dir.path()), directory_lock::result::busy);
  first.release();
  EXPECT_EQ(second.acquire(dir.path()), directory_lock::result::locked);
  EXPECT_EQ(first.acquire(dir / "missing"), directory_lock::result::unavailable);
  EXPECT_EQ(list_dir(dir.path()), names{});
}

}  // namespace
}  // namespace dov::files
