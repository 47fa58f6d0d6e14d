#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(UnitOfWork, CommitPublishesEveryFile) {
  scratch_dir dir;
  write_text(dir / "A.KYR", "old a");
  write_text(dir / "B.KYR", "old b");
  unit_of_work work(dir / ".JOURNAL");
  output_file* a = work.replace(dir / "A.KYR", name_case::package);
  output_file* b = work.extend(dir / "B.KYR", name_case::package);
  ASSERT_TRUE(a && b);
  a->write("new a");
  b->write(" more");
  EXPECT_EQ(work.commit(), nullptr);
  EXPECT_TRUE(work.committed());
  EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
  EXPECT_EQ(read_text(dir / "A.KYR"), "new a");
  EXPECT_EQ(read_text(dir / "B.KYR"), "old b more");
}

TEST(UnitOfWork, OneFailedFileRollsBackTheWholeSet) {
  scratch_dir dir;
  write_text(dir / "A.KYR", "old a");
  write_text(dir / "B.KYR", "old b");
  unit_of_work work(dir / ".JOURNAL");
  output_file* a = work.replace(dir / "A.KYR", name_case::package);
  output_file* b = work.extend(dir / "B.KYR", name_case::package);
  output_file* c = work.extend(dir / "C.KYR", name_case::package);
  ASSERT_TRUE(a && b && c);
  a->write("new a");
  c->write("c");
  {
    size_limit limit(4096);
    b->write(std::string(10000, 'b'));
    b->flush();
  }
  EXPECT_EQ(work.commit(), b);
  EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
  EXPECT_EQ(read_text(dir / "A.KYR"), "old a");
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

TEST(UnitOfWork, ExitRollsBack) {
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

TEST(UnitOfWork, NextRunUndoesAKilledOne) {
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

TEST(UnitOfWork, DamagedJournalUndoesOnlyWholeRecords) {
  scratch_dir dir;
  write_text(dir / "B.KYR", "0123456789");
  write_text(dir / "C.KYR", "keep");
  const std::string b = dir / "B.KYR";
  const std::string c = dir / "C.KYR";
  const std::string journals[] = {
      "",
      "garbage without an end",
      std::string("X 4 ") + b + '\0' + "C 0 " + c,  // the second record cut short
      std::string("X -1 ") + b + '\0' + "Z 0 " + c + '\0' + "X 4" + '\0' + "X 4x " + b + '\0',
  };
  for (const std::string& j : journals) {
    write_text(dir / ".JOURNAL", j);
    write_text(b, "0123456789");
    unit_of_work::recover(dir / ".JOURNAL");
    EXPECT_EQ(read_text(c), "keep");
  }
  EXPECT_EQ(read_text(b), "0123456789");  // the last journal holds no good record
  write_text(dir / ".JOURNAL", journals[2]);
  EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
  EXPECT_EQ(read_text(b), "0123");
  EXPECT_EQ(read_text(c), "keep");
}

TEST(UnitOfWork, RetiredFileGoesWithTheCommitAndComesBackWithARollback) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    scratch_dir dir;
    write_text(dir / "A.KYR", "old a");
    write_text(dir / "LIST", "input");
    unit_of_work work(dir / ".JOURNAL");
    output_file* a = work.replace(dir / "A.KYR", name_case::package);
    ASSERT_TRUE(a);
    a->write("new a");
    ASSERT_TRUE(work.retire(dir / "LIST"));
    EXPECT_EQ(list_dir(dir.path()), (names{".A.KYR.new", ".JOURNAL", ".LIST.old", "A.KYR"}));
    if (commit) {
      EXPECT_EQ(work.commit(), nullptr);
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR"}));
      EXPECT_EQ(read_text(dir / "A.KYR"), "new a");
    } else {
      work.rollback();
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "LIST"}));
      EXPECT_EQ(read_text(dir / "LIST"), "input");
    }
  }
  // Nothing opened yet, or nothing there: not retired.
  scratch_dir dir;
  write_text(dir / "LIST", "input");
  unit_of_work work(dir / ".JOURNAL");
  EXPECT_FALSE(work.retire(dir / "LIST"));
  ASSERT_TRUE(work.extend(dir / "B.KYR", name_case::package));
  EXPECT_FALSE(work.retire(dir / "MISSING"));
  EXPECT_EQ(read_text(dir / "LIST"), "input");
}

TEST(UnitOfWork, KilledRunIsUndoneBeforeItsCommitRecordAndFinishedAfterIt) {
  // The journal as a run killed at each point leaves it.
  for (const bool committing : {false, true}) {
    SCOPED_TRACE(committing ? "after the commit record" : "before it");
    scratch_dir dir;
    const std::string temporary = dir / ".A.KYR.new", target = dir / "A.KYR", list = dir / "LIST";
    write_text(target, "old a");
    write_text(temporary, "new a");
    write_text(dir / "B.KYR", "old b more");
    write_text(dir / ".LIST.old", "input");
    std::string journal = std::string("T 0 ") + temporary + '\0' + "X 5 " + (dir / "B.KYR") + '\0' + "M 0 " + list + '\0';
    if (committing)
      journal += "P " + std::to_string(temporary.size()) + " " + temporary + target + '\0' + "K 0 commit" + '\0';
    write_text(dir / ".JOURNAL", journal);
    EXPECT_TRUE(unit_of_work::recover(dir / ".JOURNAL"));
    if (committing) {
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR"}));
      EXPECT_EQ(read_text(target), "new a");
      EXPECT_EQ(read_text(dir / "B.KYR"), "old b more");
    } else {
      EXPECT_EQ(list_dir(dir.path()), (names{"A.KYR", "B.KYR", "LIST"}));
      EXPECT_EQ(read_text(target), "old a");
      EXPECT_EQ(read_text(dir / "B.KYR"), "old b");
      EXPECT_EQ(read_text(list), "input");
    }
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
