// Kyr2Rep never loses or doubles a reply: a run that fails (disk full,
// archiver failing) leaves the mail directory byte for byte as it was and
// no message file behind, so the next run packs every reply exactly once;
// one run at a time per directory; mail directories of any name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "formats/reply_fixture.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"

namespace dov::test {
namespace {

namespace fx = dov::fixture;
namespace fs = std::filesystem;

constexpr std::size_t block = 128;

// The reader's files in `mail` (ends with '/'): the mailbag of board MYBBS
// and `count` short replies, subjects "Reply 1" ... "Reply N".
void write_reader_files(const std::string& mail, int count) {
  fs::create_directories(mail);
  write_text(mail + "User1.Kyr", fx::user_file({}));
  write_text(mail + "Bat1Mail.Kyr", fx::mailbag_file("MYBBS", "The Test Board"));
  std::vector<fx::reply_entry> entries;
  for (int n = 1; n <= count; ++n) {
    fx::reply_entry e;
    e.number = static_cast<std::uint16_t>(n);
    e.to = "SAM SYSOP";
    e.subject = "Reply " + std::to_string(n);
    e.date = "20 Dec 26  19:30:00";
    entries.push_back(e);
    write_text(mail + std::to_string(n) + ".MSG", "Hi\r\n");
  }
  write_text(mail + "Response.Kyr", fx::response_file(entries));
}

run_result run_kyr2rep(const std::string& cwd, const std::vector<std::string>& args,
                       std::map<std::string, std::string> env = {}) {
  run_options o;
  o.cwd = cwd;
  o.args = args;
  o.env = std::move(env);
  return run(bin("kyr2rep"), o);
}

std::vector<std::string> seven_args(const std::string& mail) { return {mail + "*.Msg", "1", "0", "0", "0", "7", "65535"}; }

// The subjects of the replies in a message file, in order; fails the test
// when the file is not block 0 and whole replies.
std::vector<std::string> reply_subjects(const std::string& file) {
  std::vector<std::string> subjects;
  EXPECT_EQ(file.size() % block, 0u);
  EXPECT_EQ(file.substr(0, 5), "MYBBS");
  std::size_t at = block;
  while (at + block <= file.size()) {
    const std::string header = file.substr(at, block);
    std::string subject = header.substr(71, 25);
    subject.erase(subject.find_last_not_of(' ') + 1);
    subjects.push_back(subject);
    const std::size_t count = std::stoul(header.substr(116, 6));
    EXPECT_GE(count, 2u) << subject;
    at += std::max<std::size_t>(count, 1) * block;
  }
  EXPECT_EQ(at, file.size());
  return subjects;
}

std::vector<std::string> expected_subjects(int count) {
  std::vector<std::string> s;
  for (int n = 1; n <= count; ++n) s.push_back("Reply " + std::to_string(n));
  return s;
}

std::string packed_message_file(const std::string& packet) {
  run_options o;
  o.args = {"-p", packet, "MYBBS.MSG"};
  return run("/usr/bin/unzip", o).out;
}

bool have_zip() { return fs::exists("/usr/bin/zip") && fs::exists("/usr/bin/unzip"); }

// A tmpfs of `kib` KiB mounted on `dir` for the test's lifetime.
class small_disk {
 public:
  small_disk(const std::string& dir, int kib) : dir_(dir) {
    fs::create_directories(dir);
    run_options o;
    o.args = {"-t", "tmpfs", "-o", "size=" + std::to_string(kib) + "k", "tmpfs", dir};
    mounted_ = geteuid() == 0 && run("/bin/mount", o).status == 0;
  }
  ~small_disk() {
    if (!mounted_) return;
    run_options o;
    o.args = {dir_};
    run("/bin/umount", o);
  }
  bool mounted() const { return mounted_; }
  bool grow(int kib) const {
    run_options o;
    o.args = {"-o", "remount,size=" + std::to_string(kib) + "k", dir_};
    return run("/bin/mount", o).status == 0;
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

// A mail and a work directory, with `earlier` replies already packed into
// MYBBS.REP (none: no packet) and `count` new ones written; `expected` the
// subjects the packet must end with. False when packing the earlier ones
// failed.
struct reply_scenario {
  scratch_dir scratch;
  std::string mail = scratch / "mail/";
  std::string work = scratch / "work";
  std::vector<std::string> expected;
};

bool set_up(reply_scenario& r, int earlier, int count) {
  fs::create_directories(r.work);
  if (earlier > 0) {
    write_reader_files(r.mail, earlier);
    if (run_kyr2rep(r.work, seven_args(r.mail)).status != 0) return false;
    r.expected = expected_subjects(earlier);
  }
  write_reader_files(r.mail, count);
  for (const std::string& subject : expected_subjects(count)) r.expected.push_back(subject);
  return true;
}

// 99 replies of two letters: 470 bytes of texts (5/4 of them fit the
// smallest disk), but 38 KiB of message file.
constexpr int many = 99;

TEST(DiskFull, WhileWritingTheMessageFileNothingChangesAndTheNextRunPacksEachReplyOnce) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  // Full as a small file system is, and as a file-size limit makes it.
  for (const bool tmpfs : {true, false}) {
    SCOPED_TRACE(tmpfs ? "tmpfs" : "file-size limit");
    scratch_dir scratch;
    const std::string mail = scratch / "mail/";
    const std::string work = scratch / "work";
    write_reader_files(mail, many);
    std::optional<small_disk> disk;
    std::vector<std::string> args = seven_args(mail);
    std::string program = bin("kyr2rep");
    if (tmpfs) {
      disk.emplace(work, 16);
      if (!disk->mounted()) {
        std::printf("[  SKIPPED ] tmpfs: cannot mount a small file system here (needs root)\n");
        continue;
      }
    } else {
      fs::create_directories(work);
      // 16 KiB for every file the run writes; SIGXFSZ ignored, so a write
      // past it fails as on a full disk.
      args.insert(args.begin(), {"-c", "trap '' XFSZ; ulimit -f 32; exec \"$0\" \"$@\"", program});
      program = "/bin/sh";
    }
    const dir_snapshot mail_before = snapshot(mail), work_before = snapshot(work);
    run_options o;
    o.cwd = work;
    o.args = args;
    const run_result full = run(program, o);
    EXPECT_EQ(full.status, 3) << full.err;
    EXPECT_NE(full.err.find("MYBBS.Msg"), std::string::npos) << full.err;
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    EXPECT_EQ(differences(work_before, snapshot(work)), "");
    EXPECT_EQ(list_dir(work), std::vector<std::string>{}) << "no message file, no journal";

    if (disk) {
      ASSERT_TRUE(disk->grow(1024));
    }
    const run_result again = run_kyr2rep(work, seven_args(mail));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), expected_subjects(many));
    EXPECT_FALSE(file_exists(mail + "Response.Kyr"));
    EXPECT_FALSE(file_exists(mail + "1.MSG"));
  }
}

TEST(ArchiverFails, ExitStatusOneChangesNothingAndTheNextRunPacksEachReplyOnce) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  // Without a packet, and with one whose message file is extended.
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "packet reopened" : "new packet");
    scratch_dir scratch;
    const std::string mail = scratch / "mail/";
    const std::string work = scratch / "work";
    fs::create_directories(work);
    int first = 0;
    if (reopened) {
      write_reader_files(mail, 2);
      ASSERT_EQ(run_kyr2rep(work, seven_args(mail)).status, 0);
      first = 2;
    }
    write_reader_files(mail, 5);
    const std::string tools = scratch / "bin";
    fs::create_directories(tools);
    write_text(tools + "/pkzip", "#!/bin/sh\nexit 1\n");
    write_text(tools + "/pkunzip", "#!/bin/sh\nexec /usr/bin/unzip -C \"$@\"\n");
    fs::permissions(tools + "/pkzip", fs::perms::owner_all);
    fs::permissions(tools + "/pkunzip", fs::perms::owner_all);

    const dir_snapshot mail_before = snapshot(mail), work_before = snapshot(work);
    const run_result failed = run_kyr2rep(work, seven_args(mail), {{"PATH", tools}});
    EXPECT_EQ(failed.status, 20);
    EXPECT_NE(failed.err.find("'PKZip' returned an error code of 1."), std::string::npos) << failed.err;
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    // No message file left, not even the one unpacked from the packet.
    EXPECT_EQ(differences(work_before, snapshot(work)), "");

    const run_result again = run_kyr2rep(work, seven_args(mail));
    ASSERT_EQ(again.status, 0) << again.err;
    std::vector<std::string> expected = expected_subjects(first);
    for (const std::string& s : expected_subjects(5)) expected.push_back(s);
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), expected);
    EXPECT_FALSE(file_exists(work + "/MYBBS.MSG"));
  }
}

// An unpacking stopped half way (the archiver failing on a full disk,
// Ctrl-C, a kill) used to leave part of the packet's message file, which
// the next run took for a leftover and packed in place of the packet's
// own: the replies past the cut were lost.
TEST(UnpackingStoppedHalfWay, LeavesNoMessageFileAndTheNextRunKeepsEveryReply) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  const std::string half = "/usr/bin/unzip -p \"$2\" MYBBS.MSG | head -c 256 > \"$3\"\n";
  const struct {
    const char* name;
    std::string unpacker;
    int status;
  } cases[] = {
      {"archiver fails", "#!/bin/sh\n" + half + "exit 1\n", 20},
      {"run killed", "#!/bin/sh\n" + half + "/bin/kill -9 $PPID\n", 128 + 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply_scenario r;
    ASSERT_TRUE(set_up(r, 4, 2));
    const std::string &mail = r.mail, &work = r.work;
    const std::string tools = r.scratch / "bin";
    fs::create_directories(tools);
    write_text(tools + "/pkunzip", c.unpacker);
    fs::permissions(tools + "/pkunzip", fs::perms::owner_all);
    const dir_snapshot mail_before = snapshot(mail), work_before = snapshot(work);
    const run_result stopped = run_kyr2rep(work, seven_args(mail), {{"PATH", tools + ":/usr/bin:/bin"}});
    EXPECT_EQ(stopped.status, c.status) << stopped.err;
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    if (c.status == 20) {
      EXPECT_EQ(differences(work_before, snapshot(work)), "");
    }

    const run_result again = run_kyr2rep(work, seven_args(mail));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), r.expected);
    EXPECT_EQ(list_dir(work), std::vector<std::string>{"MYBBS.REP"});
  }
}

TEST(KilledRun, WhilePackingIsUndoneByTheNextRun) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  // An archiver stand-in kills Kyr2Rep (its parent) with SIGKILL, before
  // packing or after zip has packed, with and without an earlier packet.
  // The next run undoes the killed run from its journal: the packet as it
  // was, so no reply goes twice and none is lost.
  const struct {
    const char* name;
    const char* archiver;
    bool earlier_packet;
  } cases[] = {
      {"before packing", "#!/bin/sh\n/bin/kill -9 $PPID\n", false},
      {"after packing", "#!/bin/sh\n/usr/bin/zip -q \"$@\"\n/bin/kill -9 $PPID\n", false},
      {"after packing into an earlier packet", "#!/bin/sh\n/usr/bin/zip -q \"$@\"\n/bin/kill -9 $PPID\n", true},
      // zip's temporary file used to stay in the directory it ran in.
      {"with the archiver's temporary file made", "#!/bin/sh\necho part > ziAB12CD\n/bin/kill -9 $PPID\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir scratch;
    const std::string mail = scratch / "mail/";
    const std::string work = scratch / "work";
    fs::create_directories(work);
    std::vector<std::string> expected;
    if (c.earlier_packet) {
      write_reader_files(mail, 2);
      ASSERT_EQ(run_kyr2rep(work, seven_args(mail)).status, 0);
      expected = expected_subjects(2);
    }
    write_reader_files(mail, 3);
    const std::string tools = scratch / "bin";
    fs::create_directories(tools);
    write_text(tools + "/pkzip", c.archiver);
    fs::permissions(tools + "/pkzip", fs::perms::owner_all);
    write_text(tools + "/pkunzip", "#!/bin/sh\nexec /usr/bin/unzip -C \"$@\"\n");
    fs::permissions(tools + "/pkunzip", fs::perms::owner_all);
    const dir_snapshot mail_before = snapshot(mail);
    const std::string packet_before = read_text(work + "/MYBBS.REP");
    const run_result killed = run_kyr2rep(work, seven_args(mail), {{"PATH", tools}});
    ASSERT_EQ(killed.status, 128 + 9) << killed.err;
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    EXPECT_EQ(read_text(work + "/MYBBS.REP"), packet_before);

    const run_result again = run_kyr2rep(work, seven_args(mail));
    ASSERT_EQ(again.status, 0) << again.err;
    for (const std::string& s : expected_subjects(3)) expected.push_back(s);
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), expected);
    EXPECT_EQ(list_dir(work), std::vector<std::string>{"MYBBS.REP"});
  }
}

// Kyr2Rep killed by SIGKILL as it enters its n-th call of `calls` (strace
// injects the signal), for every n until a run gets through. Right after
// the packet was renamed into place, and before Response.Kyr was deleted,
// the next run used to pack the same replies again; killed after that,
// before the texts were deleted, it left them for a later run to pack.
TEST(KilledRun, AtEveryStepOfTheCommitNoReplyGoesTwiceNorIsLost) {
  if (!have_zip() || !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "zip or strace is not installed";
  const struct {
    bool reopened;
    const char* calls;
  } cases[] = {{false, "unlink"}, {false, "rename"}, {true, "rename"}};
  for (const auto& [reopened, calls] : cases) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(reopened ? "reopened, " : "new, ") + calls + " #" + std::to_string(n));
      reply_scenario r;
      ASSERT_TRUE(set_up(r, reopened ? 2 : 0, 3));
      const std::string &mail = r.mail, &work = r.work;
      run_options o;
      o.cwd = work;
      o.args = {"-o", "/dev/null", "-e", std::string("inject=") + calls + ":signal=KILL:when=" + std::to_string(n),
                bin("kyr2rep")};
      for (const std::string& a : seven_args(mail)) o.args.push_back(a);
      const run_result killed = run("/usr/bin/strace", o);
      if (n == 1 && killed.status != 128 + 9 && killed.status != 0) GTEST_SKIP() << "strace cannot trace here";
      ASSERT_TRUE(killed.status == 128 + 9 || killed.status == 0) << killed.status << killed.err;

      // The next run finishes or undoes the killed one, then packs what
      // Response.Kyr still lists.
      const run_result again = run_kyr2rep(work, seven_args(mail));
      if (again.status != 0) {
        // The killed run had put the packet in place and is finished:
        // nothing is left to pack, as after a clean run.
        EXPECT_EQ(again.status, 1) << again.err;
        EXPECT_TRUE(again.err.find(mail + "??.Msg") != std::string::npos ||
                    again.err.find(mail + "Response.Kyr") != std::string::npos)
            << again.err;
      }
      EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), r.expected);
      EXPECT_EQ(list_dir(work), std::vector<std::string>{"MYBBS.REP"});
      // The mail directory of one clean run.
      EXPECT_EQ(list_dir(mail), (std::vector<std::string>{"Bat1Mail.Kyr", "User1.Kyr"}));
      if (killed.status == 0 || HasFailure()) break;
    }
  }
}

// `dir` seen read-only at `view` for the test's lifetime (a bind mount).
class read_only_view {
 public:
  read_only_view(const std::string& dir, const std::string& view) : view_(view) {
    fs::create_directories(view);
    run_options bind;
    bind.args = {"--bind", dir, view};
    mounted_ = geteuid() == 0 && run("/bin/mount", bind).status == 0;
    run_options ro;
    ro.args = {"-o", "remount,ro,bind", view};
    read_only_ = mounted_ && run("/bin/mount", ro).status == 0;
  }
  ~read_only_view() {
    if (!mounted_) return;
    run_options o;
    o.args = {view_};
    run("/bin/umount", o);
  }
  bool ready() const { return read_only_; }

 private:
  std::string view_;
  bool mounted_ = false, read_only_ = false;
};

// The packet used to be in place before Response.Kyr was found to be
// undeletable: the replies were in the packet and still listed, and the
// next run sent them twice.
TEST(ResponseFileCannotBeDeleted, Code20WithNothingChangedAndTheNextRunPacksEachReplyOnce) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "packet reopened" : "new packet");
    reply_scenario r;
    ASSERT_TRUE(set_up(r, reopened ? 2 : 0, 3));
    const std::string &mail = r.mail, &work = r.work;
    const std::string view = r.scratch / "read-only/";
    std::optional<read_only_view> ro(std::in_place, mail, view);
    if (!ro->ready()) GTEST_SKIP() << "cannot mount a read-only view here (needs root)";
    const dir_snapshot mail_before = snapshot(mail);
    const std::string packet_before = read_text(work + "/MYBBS.REP");
    const run_result failed = run_kyr2rep(work, seven_args(view));
    EXPECT_EQ(failed.status, 20) << failed.err;
    EXPECT_NE(failed.err.find(view + "Response.Kyr"), std::string::npos) << failed.err;
    ro.reset();
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    EXPECT_EQ(read_text(work + "/MYBBS.REP"), packet_before);

    const run_result again = run_kyr2rep(work, seven_args(mail));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), r.expected);
    EXPECT_EQ(list_dir(work), std::vector<std::string>{"MYBBS.REP"});
  }
}

TEST(MailDirectory, TwoHundredCharactersWithBlanksInBothModes) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "reader mode" : "seven arguments");
    scratch_dir scratch;
    std::string mail = scratch.path() + "/";
    for (int i = 0; mail.size() < 200; ++i) mail += "my mail " + std::to_string(i) + "/";
    mail.resize(199);
    if (mail.back() == '/' || mail.back() == ' ') mail.back() = 'x';
    mail += "/";
    ASSERT_EQ(mail.size(), 200u);
    write_reader_files(mail, 3);
    std::string work = scratch / "work";
    fs::create_directories(work);
    run_result r;
    if (reader) {
      // The reader starts it in the mail directory itself.
      write_text(mail + "$$Active.Kyr", "");
      work = mail.substr(0, mail.size() - 1);
      r = run_kyr2rep(work, {});
    } else {
      r = run_kyr2rep(work, seven_args(mail));
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reply_subjects(packed_message_file(work + "/MYBBS.REP")), expected_subjects(3));
    for (const char* gone : {"Response.Kyr", "1.MSG", "2.MSG", "3.MSG"}) EXPECT_FALSE(file_exists(mail + gone)) << gone;
    EXPECT_FALSE(file_exists(mail + "NO.MSG"));
    EXPECT_TRUE(file_exists(mail + "User1.Kyr"));
  }
}

// Holds the lock a running converter takes on a directory.
class held_lock {
 public:
  explicit held_lock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~held_lock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST(OneRunAtATime, ABusyDirectoryIsCode23WithNothingChanged) {
  for (const bool lock_mail : {false, true}) {
    SCOPED_TRACE(lock_mail ? "mail directory busy" : "current directory busy");
    scratch_dir scratch;
    const std::string mail = scratch / "mail/";
    const std::string work = scratch / "work";
    fs::create_directories(work);
    write_reader_files(mail, 2);
    const std::string busy = lock_mail ? mail.substr(0, mail.size() - 1) : work;
    const held_lock other_run(busy);
    if (!other_run.locked()) GTEST_SKIP() << "no locks on this file system";
    const dir_snapshot mail_before = snapshot(mail), work_before = snapshot(work);
    const run_result r = run_kyr2rep(work, seven_args(mail));
    EXPECT_EQ(r.status, 23);
    EXPECT_NE(r.err.find(lock_mail ? mail : work), std::string::npos) << r.err;
    EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
    EXPECT_EQ(differences(work_before, snapshot(work)), "");
  }
}

TEST(OneRunAtATime, MailDirectoryThatIsTheCurrentOneIsLockedOnce) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  scratch_dir scratch;
  const std::string mail = scratch / "mail/";
  write_reader_files(mail, 1);
  const run_result r = run_kyr2rep(mail, seven_args("../mail/"));
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(MessageFile, APipeInItsPlaceIsCode1AndNoWait) {
  scratch_dir scratch;
  const std::string mail = scratch / "mail/";
  const std::string work = scratch / "work";
  fs::create_directories(work);
  write_reader_files(mail, 1);
  ASSERT_EQ(::mkfifo((work + "/MYBBS.MSG").c_str(), 0644), 0);
  const dir_snapshot mail_before = snapshot(mail);
  run_options o;
  o.cwd = work;
  o.args = seven_args(mail);
  o.timeout_seconds = 20;
  const run_result r = run(bin("kyr2rep"), o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("MYBBS.Msg"), std::string::npos) << r.err;
  EXPECT_EQ(differences(mail_before, snapshot(mail)), "");
}

// An executable file, made for the test.
void write_program(const std::string& path, const std::string& script) {
  write_text(path, script);
  fs::permissions(path, fs::perms::owner_all);
}

// Kyr2Rep killed while its archiver goes on alone: the next run, started
// at once, used to meet the orphan's temporary file in the current
// directory. The orphan works in the killed run's staging directory, which
// the next run removes; it neither stops that run nor leaves anything.
TEST(KilledRun, WhileAnOrphanedArchiverStillWorksTheNextRunPacksOnce) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  reply_scenario r;
  ASSERT_TRUE(set_up(r, 2, 3));
  const std::string tools = r.scratch / "bin";
  fs::create_directories(tools);
  write_program(tools + "/pkzip",
                "#!/bin/sh\nexec >/dev/null 2>&1\n/bin/kill -9 $PPID\n/bin/sleep 2\necho late > ziLATE01\n"
                "/usr/bin/zip -q \"$@\"\n");
  const run_result killed = run_kyr2rep(r.work, seven_args(r.mail), {{"PATH", tools + ":/usr/bin:/bin"}});
  ASSERT_EQ(killed.status, 128 + 9) << killed.err;
  const run_result again = run_kyr2rep(r.work, seven_args(r.mail));
  ASSERT_EQ(again.status, 0) << again.err;
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the orphan is done
  EXPECT_EQ(reply_subjects(packed_message_file(r.work + "/MYBBS.REP")), r.expected);
  EXPECT_EQ(list_dir(r.work), std::vector<std::string>{"MYBBS.REP"});
}

// An archiver that exits 0 is not believed: the packet it made is
// unpacked and must give back the message file. Garbage, no packet at
// all, and the message file deleted unpacked used to give status 0 with
// every reply file deleted; a packet left as it was lost the new replies.
TEST(ArchiverThatLies, Code20NamingItAndNothingDeleted) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  const struct {
    const char* name;
    const char* archiver;
    bool earlier_packet;
  } cases[] = {
      {"garbage", "#!/bin/sh\nhead -c 300 /dev/urandom > \"$2\"\n", false},
      {"garbage over a packet", "#!/bin/sh\nhead -c 300 /dev/urandom > \"$2\"\n", true},
      {"nothing", "#!/bin/sh\nexit 0\n", false},
      {"nothing to a packet", "#!/bin/sh\nexit 0\n", true},
      {"its input deleted", "#!/bin/sh\nrm -f \"$3\"\n", false},
      {"its input deleted, packet kept", "#!/bin/sh\nrm -f \"$3\"\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reply_scenario r;
    ASSERT_TRUE(set_up(r, c.earlier_packet ? 2 : 0, many));
    const std::string tools = r.scratch / "bin";
    fs::create_directories(tools);
    write_program(tools + "/pkzip", c.archiver);
    const dir_snapshot mail_before = snapshot(r.mail), work_before = snapshot(r.work);
    const run_result lied = run_kyr2rep(r.work, seven_args(r.mail), {{"PATH", tools + ":/usr/bin:/bin"}});
    EXPECT_EQ(lied.status, 20) << lied.err;
    EXPECT_NE(lied.err.find("'PKZip'"), std::string::npos) << lied.err;
    EXPECT_EQ(differences(mail_before, snapshot(r.mail)), "");
    EXPECT_EQ(differences(work_before, snapshot(r.work)), "");

    const run_result again = run_kyr2rep(r.work, seven_args(r.mail));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(reply_subjects(packed_message_file(r.work + "/MYBBS.REP")), r.expected);
    EXPECT_EQ(list_dir(r.work), std::vector<std::string>{"MYBBS.REP"});
  }
}

// Programs are found on PATH only: a pkzip a board's packet left in the
// mail directory (the current one when the reader starts the run) used to
// be run in place of zip.
TEST(PlantedArchiver, InTheMailDirectoryIsNeverRun) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  for (const char* name : {"pkzip", "PKZIP.EXE"}) {
    SCOPED_TRACE(name);
    reply_scenario r;
    write_reader_files(r.mail, 2);
    const std::string marker = r.scratch / "ran";
    write_program(r.mail + name, "#!/bin/sh\necho ran > '" + marker + "'\n");
    write_text(r.mail + "$$Active.Kyr", "");
    const std::string mail_dir = r.mail.substr(0, r.mail.size() - 1);
    // Empty and relative PATH entries are the current directory too.
    const run_result done = run_kyr2rep(mail_dir, {}, {{"PATH", ":.:/usr/bin:/bin"}});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_FALSE(file_exists(marker));
    EXPECT_EQ(reply_subjects(packed_message_file(r.mail + "MYBBS.REP")), expected_subjects(2));
  }
}

// A tab in BundlePath split the archiver's command line there: zip ran as
// "zip -m a Response.Kyr ..." and took the reader's file into a.zip.
TEST(BundlePath, WithATabIsOneArgument) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  reply_scenario r;
  write_reader_files(r.mail, 2);
  fs::create_directories(r.work);
  const std::string bundle = r.scratch / "out\tgoing/";
  fs::create_directories(bundle);
  write_text(r.work + "/Config.Kyr", "BundlePath " + bundle + "\r\n");
  const run_result done = run_kyr2rep(r.work, seven_args(r.mail));
  ASSERT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(reply_subjects(packed_message_file(bundle + "MYBBS.REP")), expected_subjects(2));
  EXPECT_EQ(list_dir(r.work), std::vector<std::string>{"Config.Kyr"});
  EXPECT_EQ(list_dir(r.scratch.path()), (std::vector<std::string>{"mail", "out\tgoing", "work"}));
}

// A packet whose message file is a link (to a file of the user's, or to
// nothing): the unpacked link stayed in the current directory, and every
// later run ended with code 1.
TEST(LinkMember, OfTheReplyPacketIsCode24AndGoes) {
  if (!have_zip()) GTEST_SKIP() << "zip is not installed";
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "link to nothing" : "link to a file of the user's");
    reply_scenario r;
    write_reader_files(r.mail, 2);
    fs::create_directories(r.work);
    const std::string secret = r.scratch / "secret.txt";
    if (!dangling) write_text(secret, "the user's own file");
    fs::create_symlink(secret, r.work + "/MYBBS.MSG");
    run_options zip;
    zip.cwd = r.work;
    zip.args = {"-q", "-y", "MYBBS.REP", "MYBBS.MSG"};
    ASSERT_EQ(run("/usr/bin/zip", zip).status, 0);
    fs::remove(r.work + "/MYBBS.MSG");
    const dir_snapshot mail_before = snapshot(r.mail), work_before = snapshot(r.work);
    for (int attempt = 1; attempt <= 2; ++attempt) {
      const run_result refused = run_kyr2rep(r.work, seven_args(r.mail));
      EXPECT_EQ(refused.status, 24) << refused.err;
      EXPECT_NE(refused.err.find("MYBBS.REP"), std::string::npos) << refused.err;
      EXPECT_EQ(differences(mail_before, snapshot(r.mail)), "");
      EXPECT_EQ(differences(work_before, snapshot(r.work)), "");
    }
    EXPECT_EQ(file_exists(secret), !dangling);
  }
}

// Killed as the packet goes into place (its commit point passed), then the
// reader adds a sixth reply before the next run: recovery used to delete
// the Response.Kyr that lists it. Only the files the killed run read go.
TEST(KilledRun, AfterItsCommitLeavesAResponseFileThatGainedAReply) {
  if (!have_zip() || !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "zip or strace is not installed";
  reply_scenario r;
  ASSERT_TRUE(set_up(r, 0, 5));
  run_options o;
  o.cwd = r.work;
  o.args = {"-o", "/dev/null", "-e", "inject=rename:signal=KILL:when=1", bin("kyr2rep")};
  for (const std::string& a : seven_args(r.mail)) o.args.push_back(a);
  const run_result killed = run("/usr/bin/strace", o);
  if (killed.status != 128 + 9) GTEST_SKIP() << "strace cannot trace here";
  // The reader's sixth reply, as it would add it.
  std::vector<fx::reply_entry> entries;
  for (int n = 1; n <= 6; ++n) {
    fx::reply_entry e;
    e.number = static_cast<std::uint16_t>(n);
    e.to = "SAM SYSOP";
    e.subject = "Reply " + std::to_string(n);
    e.date = "20 Dec 26  19:30:00";
    entries.push_back(e);
  }
  write_text(r.mail + "Response.Kyr", fx::response_file(entries));
  write_text(r.mail + "6.MSG", "Hi\r\n");

  const run_result again = run_kyr2rep(r.work, seven_args(r.mail));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find(r.mail + "Response.Kyr"), std::string::npos) << again.err;
  // The five once, from the killed run; the sixth by this one.
  EXPECT_EQ(reply_subjects(packed_message_file(r.work + "/MYBBS.REP")), expected_subjects(6));
  EXPECT_EQ(list_dir(r.work), std::vector<std::string>{"MYBBS.REP"});
  EXPECT_EQ(list_dir(r.mail), (std::vector<std::string>{"Bat1Mail.Kyr", "User1.Kyr"}));
}

}  // namespace
}  // namespace dov::test
