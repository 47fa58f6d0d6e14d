// Qwk2Kyr never loses a message: a write that fails (a file-size limit, a
// full disk) ends the run with code 3 and the file's name, leaving the
// packet whole and the mailbag directory byte for byte as before; a run
// killed anywhere is undone by the next one; two runs in one directory do
// not mix; the free-space check never lets through a packet whose mailbag
// cannot fit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "qwk2kyr/disk_check.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"
#include "tests/support/large_packet.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

namespace fs = std::filesystem;

// A packet of `count` messages of a few lines each, a bulletin, welcome
// and news; the board's goodbye and menu lines name nothing.
qwk_packet packet_of(int count) {
  qwk_packet p;
  p.control.goodbye_file = "";
  for (int i = 1; i <= count; ++i) {
    qwk_message m;
    m.number = std::to_string(i);
    m.subject = "Subject " + std::to_string(i);
    m.body = qwk_body({"Line one of message " + std::to_string(i), std::string(120, 'x'), "", "the end"});
    p.messages.push_back(m);
  }
  p.files = {{"BLT-1", "Bulletin one\r\n", {}}, {"WELCOME", "Welcome!\r\n", {}}, {"NEWS", "News\r\n", {}}};
  return p;
}

// The packet in one directory, the mailbag in another (the current
// directory of the run), both under one scratch directory (or under
// `under` when given).
struct run_dirs {
  scratch_dir root;
  std::string packet, bag;
  explicit run_dirs(const std::string& under = "")
      : packet((under.empty() ? root.path() : under) + "/packet"), bag((under.empty() ? root.path() : under) + "/bag") {
    fs::create_directories(packet);
    fs::create_directories(bag);
  }
  std::vector<std::string> args(const std::string& append = "0") const {
    return converter_args(packet + "/MESSAGES.DAT", append);
  }
};

std::string file_text(const std::string& path) { return read_text(path); }

// The detail line of the error lines on standard error.
bool names_file(const run_result& r, const std::string& name) {
  return r.err.find("\n" + name + "\n") != std::string::npos;
}

// qwk2kyr without a screen: its error lines go to standard error.
run_result run_plain(const run_dirs& d, const std::vector<std::string>& args) {
  run_options o;
  o.cwd = d.bag;
  o.args = args;
  o.unset_env = {"DOV_VIDEO"};
  return run(bin("qwk2kyr"), o);
}

// qwk2kyr under a file-size limit of `blocks` 512-byte blocks.
run_result run_limited(const run_dirs& d, const std::vector<std::string>& args, int blocks) {
  run_options o;
  o.cwd = d.bag;
  o.args = {"-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"", bin("qwk2kyr")};
  o.args.insert(o.args.end(), args.begin(), args.end());
  o.unset_env = {"DOV_VIDEO"};
  return run("/bin/sh", o);
}

// A converter started in the background, standard error to a file.
class background_run {
 public:
  background_run(const std::string& cwd, const std::vector<std::string>& args, const std::string& err_file) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::unsetenv("DOV_VIDEO");
      ::setenv("DOV_TICK_MS", "0", 1);
      const std::string program = bin("qwk2kyr");
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~background_run() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  bool running() {
    if (waited_) return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    waited_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  int wait() {
    if (!waited_) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      waited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  int status_ = -1;
};

std::int64_t size_or_zero(const std::string& path) {
  std::error_code ec;
  const auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

// Waits until `path` holds at least `bytes` (true), or the run has ended.
bool wait_for_size(background_run& r, const std::string& path, std::int64_t bytes) {
  while (r.running()) {
    if (size_or_zero(path) >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

// ---- a file-size limit ---------------------------------------------------

TEST(NeverLose, FileSizeLimitStopsWithTheFileAndChangesNothing) {
  struct limit_case {
    const char* name;
    bool append;
    int blocks;           // the limit in 512-byte blocks
    const char* failing;  // the file named by code 3
    // In append mode: what the old mailbag's index and summary are grown
    // to (bytes of padding), to bring them to the limit first.
    std::size_t grow_index = 0, grow_summary = 0;
  };
  const limit_case cases[] = {
      {"new mailbag, full at the control files", false, 2, "Access1.Kyr"},
      {"new mailbag, full in mid-mailbag", false, 16, "Bat1Mail.Kyr"},
      {"append, full in mid-mailbag", true, 24, "Bat1Mail.Kyr"},
      {"append, full at the index", true, 64, "Mail1Idx.Kyr", (64 * 512 / 12 - 2) * 12},
      {"append, full at the summary", true, 64, "Summary1.Kyr", 0, 64 * 512 - 100},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_dirs d;
    if (c.append) {
      write_packet(d.packet, packet_of(3));
      ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
      if (c.grow_index) write_text(d.bag + "/MAIL1IDX.KYR", std::string(c.grow_index, '\0'));
      if (c.grow_summary)
        write_text(d.bag + "/SUMMARY1.KYR", file_text(d.bag + "/SUMMARY1.KYR") + std::string(c.grow_summary, '-'));
    }
    write_packet(d.packet, packet_of(40));
    const dir_snapshot packet_before = snapshot(d.packet);
    const dir_snapshot bag_before = snapshot(d.bag);
    const run_result r = run_limited(d, d.args(c.append ? "1" : "0"), c.blocks);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(names_file(r, c.failing)) << r.err;
    EXPECT_NE(r.err.find(std::string("\nSystem error: ") + std::strerror(EFBIG) + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
    EXPECT_EQ(differences(bag_before, snapshot(d.bag)), "");
  }
}

// A device, pipe or socket where a mailbag file goes is not replaced:
// the run stops with code 1 naming the file, the entry stays what it was
// and the packet is kept. The screen file may be a device too
// (DOV_VIDEO=/dev/null): it is written into, and stays a device.
TEST(NeverLose, DeviceOrPipeWhereAFileGoesStaysAndStopsTheRun) {
  const special_kind kinds[] = {special_kind::fifo, special_kind::socket, special_kind::device};
  for (const special_kind kind : kinds) {
    SCOPED_TRACE(kind_name(kind));
    run_dirs d;
    write_packet(d.packet, packet_of(3));
    if (!make_special(d.bag + "/MAIL1IDX.KYR", kind)) {
      EXPECT_EQ(kind, special_kind::device);
      continue;
    }
    const dir_snapshot packet_before = snapshot(d.packet);
    const run_result r = run_plain(d, d.args());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(names_file(r, "Mail1Idx.Kyr")) << r.err;
    EXPECT_NE(r.err.find(std::string("\nSystem error: ") + std::strerror(ENOTSUP) + "\n"), std::string::npos) << r.err;
    EXPECT_TRUE(is_kind(d.bag + "/MAIL1IDX.KYR", kind));
    EXPECT_EQ(list_dir(d.bag), std::vector<std::string>{"MAIL1IDX.KYR"});
    EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
  }
  run_dirs d;
  write_packet(d.packet, packet_of(3));
  const std::string video = d.root / "null";
  if (!make_special(video, special_kind::device)) GTEST_SKIP() << "mknod is not allowed here";
  run_options o;
  o.cwd = d.bag;
  o.args = d.args();
  o.env = {{"DOV_VIDEO", video}};
  const run_result r = run(bin("qwk2kyr"), o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_kind(video, special_kind::device));
  EXPECT_TRUE(file_exists(d.bag + "/BAT1MAIL.KYR"));
}

TEST(NeverLose, OffsetPastTheIndexFieldStopsBeforeItIsWritten) {
  // An old mailbag of 2 GiB (sparse): the next entry's offset would not
  // fit the index's signed 32-bit field.
  run_dirs d;
  write_packet(d.packet, packet_of(3));
  ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
  const std::string mailbag = d.bag + "/BAT1MAIL.KYR";
  fs::resize_file(mailbag, std::int64_t{1} << 31);
  const std::string index = file_text(d.bag + "/MAIL1IDX.KYR");
  write_packet(d.packet, packet_of(3));
  const dir_snapshot packet_before = snapshot(d.packet);
  const run_result r = run_plain(d, d.args("1"));
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(names_file(r, "Bat1Mail.Kyr")) << r.err;
  EXPECT_EQ(size_or_zero(mailbag), std::int64_t{1} << 31);
  EXPECT_EQ(file_text(d.bag + "/MAIL1IDX.KYR"), index);
  EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
}

// ---- a full disk ---------------------------------------------------------

// A tmpfs of `megabytes` mounted on `dir` for the scope; mounted() is
// false when this process may not mount (then the test is skipped).
class small_disk {
 public:
  small_disk(const std::string& dir, int megabytes) : dir_(dir) {
    fs::create_directories(dir);
    const std::string options = "size=" + std::to_string(megabytes) + "m";
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~small_disk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Writes a file of zeros until the disk is full.
  void fill(const std::string& name) const {
    const int fd = ::open((dir_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string chunk(1 << 16, '\0');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const std::string small(512, '\0');
    while (::write(fd, small.data(), small.size()) > 0) {
    }
    ::close(fd);
  }

 private:
  std::string dir_;
  bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): the full-disk cases are not run"

TEST(NeverLose, TooLittleRoomIsRefusedBeforeAnythingIsWritten) {
  // Many short messages on 1 MB: refused. Long messages on 2 MB: more than
  // their size alone could promise, but room for what they make.
  qwk_packet long_text = packet_of(0);
  for (int i = 0; i < 200; ++i) {
    qwk_message m;
    std::string text;
    while (text.size() < 20 * 128) text += "word ";
    m.body = text;
    long_text.messages.push_back(m);
  }
  struct room_case {
    const char* name;
    int megabytes;
    qwk_packet packet;
    int status;
  };
  const room_case cases[] = {{"short messages", 1, packet_of(2000), 25}, {"long messages", 2, long_text, 0}};
  for (const room_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_dirs d;
    small_disk disk(d.bag, c.megabytes);
    SKIP_UNLESS_MOUNTED(disk);
    write_packet(d.packet, c.packet);
    const std::int64_t size = size_or_zero(d.packet + "/MESSAGES.DAT");
    ASSERT_GT(qwk::size_bound(size, 3), std::int64_t{c.megabytes} << 20);
    const dir_snapshot packet_before = snapshot(d.packet);
    const run_result r = run_plain(d, d.args());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 25) {
      EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
      EXPECT_EQ(list_dir(d.bag), std::vector<std::string>{});
    }
  }
}

TEST(NeverLose, DiskFullInMidMailbagChangesNothing) {
  // The room was there at the check; the disk fills while the mailbag is
  // written (another program takes it), in new and in append mode.
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "new mailbag");
    run_dirs d;
    small_disk disk(d.bag, 64);
    SKIP_UNLESS_MOUNTED(disk);
    write_packet(d.packet, packet_of(5));
    write_text(d.bag + "/CONFIG.DOV", "DOV_EchoStat ECHO.LOG\r\n");
    ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
    write_large_messages(d.packet + "/MESSAGES.DAT", 20000);
    write_large_control(d.packet + "/CONTROL.DAT");
    const dir_snapshot packet_before = snapshot(d.packet);
    const dir_snapshot bag_before = snapshot(d.bag);
    const std::string written = d.bag + (append ? "/BAT1MAIL.KYR" : "/.BAT1MAIL.KYR.new");
    background_run r(d.bag, d.args(append ? "1" : "0"), d.root / "err");
    ASSERT_TRUE(wait_for_size(r, written, size_or_zero(d.bag + "/BAT1MAIL.KYR") * (append ? 1 : 0) + (1 << 20)));
    r.signal(SIGSTOP);
    disk.fill("FILLER");
    r.signal(SIGCONT);
    EXPECT_EQ(r.wait(), 3);
    const std::string err = file_text(d.root / "err");
    bool named = false;
    for (const char* name : {"Bat1Mail.Kyr", "Mail1Idx.Kyr", "Summary1.Kyr", "ECHO.LOG"})
      named = named || err.find(std::string("\n") + name + "\n") != std::string::npos;
    EXPECT_TRUE(named) << err;
    fs::remove(d.bag + "/FILLER");
    EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
    EXPECT_EQ(differences(bag_before, snapshot(d.bag)), "");
    // With the room back, the same packet converts.
    EXPECT_EQ(run_converter("qwk2kyr", d.bag, d.args(append ? "1" : "0")).status, 0);
    EXPECT_FALSE(file_exists(d.packet + "/MESSAGES.DAT"));
  }
}

TEST(NeverLose, EchoLogOnAFullDiskChangesNothing) {
  // The echo log lies where the configuration says, here on a disk of its
  // own that fills while it is extended.
  run_dirs d;
  const std::string logs = d.root / "logs";
  small_disk disk(logs, 1);
  SKIP_UNLESS_MOUNTED(disk);
  write_text(logs + "/ECHO.LOG", "an old line\r\n");
  disk.fill("FILLER");
  write_text(d.bag + "/CONFIG.DOV", "DOV_EchoStat " + logs + "/ECHO.LOG\r\n");
  write_packet(d.packet, packet_of(300));
  const dir_snapshot packet_before = snapshot(d.packet);
  const dir_snapshot bag_before = snapshot(d.bag);
  const run_result r = run_plain(d, d.args());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(names_file(r, logs + "/ECHO.LOG")) << r.err;
  EXPECT_EQ(file_text(logs + "/ECHO.LOG"), "an old line\r\n");
  EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
  EXPECT_EQ(differences(bag_before, snapshot(d.bag)), "");
}

// ---- Ctrl-C and the like --------------------------------------------------

TEST(NeverLose, InterruptedRunUndoesItselfAtOnce) {
  // Ctrl-C, a closed terminal or a kill(1) in mid-mailbag: the run ends
  // by the signal and leaves both directories as they were, without
  // waiting for the next run.
  struct interrupt_case {
    bool append;
    int sig;
  };
  for (const interrupt_case c : {interrupt_case{false, SIGINT}, interrupt_case{true, SIGTERM},
                                 interrupt_case{true, SIGHUP}}) {
    SCOPED_TRACE(std::string(c.append ? "append, " : "new mailbag, ") + ::strsignal(c.sig));
    run_dirs d;
    write_packet(d.packet, packet_of(5));
    ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
    write_large_messages(d.packet + "/MESSAGES.DAT", 20000);
    write_large_control(d.packet + "/CONTROL.DAT");
    const dir_snapshot packet_before = snapshot(d.packet);
    const dir_snapshot bag_before = snapshot(d.bag);
    const std::string written = d.bag + (c.append ? "/BAT1MAIL.KYR" : "/.BAT1MAIL.KYR.new");
    background_run r(d.bag, d.args(c.append ? "1" : "0"), d.root / "err");
    ASSERT_TRUE(wait_for_size(r, written, size_or_zero(d.bag + "/BAT1MAIL.KYR") * (c.append ? 1 : 0) + (1 << 20)));
    r.signal(c.sig);
    EXPECT_EQ(r.wait(), 128 + c.sig);
    EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
    EXPECT_EQ(differences(bag_before, snapshot(d.bag)), "");
  }
}

// ---- the free-space bound -------------------------------------------------

TEST(NeverLose, FreeSpaceBoundHoldsForEveryShapeOfPacket) {
  // Packets whose mailbag is large beside MESSAGES.DAT: messages without
  // text, text of line ends only, long lines cut at every chance.
  std::vector<std::pair<const char*, qwk_packet>> packets;
  qwk_packet empty = packet_of(0);
  for (int i = 0; i < 500; ++i) {
    qwk_message m;
    m.reference = "1234";
    empty.messages.push_back(m);
  }
  packets.emplace_back("headers only", empty);
  qwk_packet ends = packet_of(0);
  for (int i = 0; i < 200; ++i) {
    qwk_message m;
    m.body = std::string(3 * 128, '\xE3');
    ends.messages.push_back(m);
  }
  packets.emplace_back("line ends only", ends);
  qwk_packet cuts = packet_of(0);
  for (int i = 0; i < 200; ++i) {
    qwk_message m;
    std::string text;
    while (text.size() < 5 * 128) text += "a b " + std::string(75, 'c') + " ";
    m.body = text;
    cuts.messages.push_back(m);
  }
  packets.emplace_back("long lines", cuts);
  packets.emplace_back("short messages", packet_of(300));
  for (const auto& [name, p] : packets) {
    SCOPED_TRACE(name);
    run_dirs d;
    write_packet(d.packet, p);
    const std::string messages = d.packet + "/MESSAGES.DAT";
    const std::int64_t bound = qwk::mailbag_bound(qwk::measure_messages(messages), 3);
    EXPECT_LE(bound, qwk::size_bound(size_or_zero(messages), 3));
    ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
    std::int64_t written = 0;
    for (const auto& [file, bytes] : snapshot(d.bag)) written += static_cast<std::int64_t>(bytes.size());
    EXPECT_LE(written, bound);
  }
}

// ---- the limits of a mailbag ---------------------------------------------

// A MESSAGES.DAT of `count` messages of one text block each.
void write_small_messages(const std::string& path, int count) {
  std::string bytes(128, ' ');
  std::string h(128, ' ');
  h.replace(8, 13, "07-04-9113:45");
  h.replace(21, 3, "All");
  h.replace(116, 1, "2");
  h[122] = '\xE1';
  const std::string text = "Hello" + std::string(1, '\xE3') + std::string(122, ' ');
  bytes.reserve(static_cast<std::size_t>(count + 1) * 256);
  for (int i = 1; i <= count; ++i) {
    std::string n = std::to_string(i);
    n.resize(7, ' ');
    h.replace(1, 7, n);
    bytes += h;
    bytes += text;
  }
  write_text(path, bytes);
}

// LIMIT 65535 did not limit: the 16-bit count wrapped, the index got a
// record for each of 65,600 messages (numbered from 0 again) and the
// packet was deleted. The run stops at 65,535 entries as the message limit
// stops it: code 22, status 0, the packet kept whole.
TEST(MessageLimit, AMailbagHoldsAtMost65535EntriesAndThePacketStays) {
  run_dirs d;
  write_small_messages(d.packet + "/MESSAGES.DAT", 65600);
  write_large_control(d.packet + "/CONTROL.DAT");
  const dir_snapshot packet_before = snapshot(d.packet);
  const run_result r = run_plain(d, d.args());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Number of messages exceeds 65535."), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(d.bag + "/MAIL1IDX.KYR"), 65535u * 12);
  EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
}

// An index cut short (or grown) by a byte or a few was extended out of
// step, with offsets read from the wrong bytes, and the packet deleted.
TEST(AppendMode, AnIndexNotOfWholeRecordsIsCode2AndChangesNothing) {
  for (const int change : {-5, -1, 1}) {
    SCOPED_TRACE(change);
    run_dirs d;
    write_packet(d.packet, packet_of(3));
    ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
    std::string index = file_text(d.bag + "/MAIL1IDX.KYR");
    index.resize(index.size() + change, '\0');
    write_text(d.bag + "/MAIL1IDX.KYR", index);
    write_packet(d.packet, packet_of(4));
    const dir_snapshot packet_before = snapshot(d.packet), bag_before = snapshot(d.bag);
    const run_result r = run_plain(d, d.args("1"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(names_file(r, "Mail1Idx.Kyr")) << r.err;
    EXPECT_EQ(differences(packet_before, snapshot(d.packet)), "");
    EXPECT_EQ(differences(bag_before, snapshot(d.bag)), "");
  }
}

// ---- killed runs, runs side by side ------------------------------------

// The large packet once, put into place for every run (a hard link where
// the file system allows: the converter only ever reads and deletes it).
class LargePacket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    template_ = new scratch_dir;
    write_large_messages(*template_ / "MESSAGES.DAT");
    write_large_control(*template_ / "CONTROL.DAT");
    for (const char* name : {"MESSAGES.DAT", "CONTROL.DAT"}) bytes_[name] = file_text(*template_ / name);
  }
  static void TearDownTestSuite() {
    delete template_;
    template_ = nullptr;
    bytes_.clear();
  }
  static void put_packet(const std::string& dir) {
    for (const auto& [name, bytes] : bytes_) {
      const std::string to = dir + "/" + name;
      std::error_code ec;
      fs::remove(to, ec);
      fs::create_hard_link(*template_ / name, to, ec);
      if (ec) write_text(to, bytes);
    }
  }
  static void expect_packet_whole(const std::string& dir) {
    for (const auto& [name, bytes] : bytes_) EXPECT_TRUE(file_text(dir + "/" + name) == bytes) << name << " not whole";
  }
  static scratch_dir* template_;
  static std::map<std::string, std::string> bytes_;
};
scratch_dir* LargePacket::template_ = nullptr;
std::map<std::string, std::string> LargePacket::bytes_;

// The mailbag directory of a run that was not disturbed: every file.
dir_snapshot reference_mailbag(const run_dirs& d, const std::string& append) {
  EXPECT_EQ(run_converter("qwk2kyr", d.bag, d.args(append)).status, 0);
  return snapshot(d.bag);
}

TEST_F(LargePacket, KilledAnywhereTheRerunGivesTheSameMailbag) {
  // New mode at twenty points of the 65,535-message conversion, from the
  // first control file to the mailbag's last bytes; append mode at five.
  // After each kill the packet is whole; the re-run undoes what the killed
  // run left (the journal) and gives the mailbag of an undisturbed run: in
  // append mode the old mailbag is restored by the re-run and extended
  // once, never twice.
  struct mode_case {
    const char* append;
    int points;
  };
  for (const mode_case m : {mode_case{"0", 20}, mode_case{"1", 5}}) {
    const bool append = std::string(m.append) == "1";
    SCOPED_TRACE(append ? "append" : "new mailbag");
    run_dirs d;
    if (append) {
      write_packet(d.packet, packet_of(5));
      ASSERT_EQ(run_converter("qwk2kyr", d.bag, d.args()).status, 0);
    }
    const dir_snapshot old_bag = snapshot(d.bag);
    put_packet(d.packet);
    const dir_snapshot expected = reference_mailbag(d, m.append);
    // New mode kills a run over the mailbag of an earlier one; append mode
    // one that extends the small mailbag.
    const dir_snapshot start = append ? old_bag : expected;
    const std::int64_t old_size = append ? static_cast<std::int64_t>(start.at("BAT1MAIL.KYR").size()) : 0;
    const std::int64_t run_size = static_cast<std::int64_t>(expected.at("BAT1MAIL.KYR").size()) - old_size;
    const std::string written = d.bag + (append ? "/BAT1MAIL.KYR" : "/.BAT1MAIL.KYR.new");
    bool at_start = false;  // the mailbag directory holds `start`
    for (int point = 0; point < m.points; ++point) {
      SCOPED_TRACE("kill point " + std::to_string(point));
      // A busy machine can keep this process from looking in time: a run
      // that got past the point is simply tried again.
      bool killed = false;
      for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        if (!at_start) {
          for (const auto& entry : fs::directory_iterator(d.bag)) fs::remove(entry.path());
          for (const auto& [name, bytes] : start) write_text(d.bag + "/" + name, bytes);
        }
        at_start = false;
        put_packet(d.packet);
        background_run r(d.bag, d.args(m.append), d.root / "err");
        // Point 0: as soon as the journal is there (the control files).
        killed = point == 0 ? wait_for_size(r, d.bag + "/.DOVUNDO", 1)
                            : wait_for_size(r, written, old_size + run_size * point / m.points);
        if (killed) {
          r.signal(SIGKILL);
          EXPECT_EQ(r.wait(), 128 + SIGKILL);
        }
      }
      if (!killed) {
        ADD_FAILURE() << "every run ended before the kill point: " << file_text(d.root / "err");
        continue;
      }
      expect_packet_whole(d.packet);
      if (!append) {
        // The old mailbag is untouched: only the killed run's dot-files
        // (temporaries and journal) are new.
        dir_snapshot now = snapshot(d.bag);
        std::erase_if(now, [](const auto& entry) { return entry.first.front() == '.'; });
        EXPECT_EQ(differences(start, now), "");
      }
      EXPECT_EQ(run_converter("qwk2kyr", d.bag, d.args(m.append)).status, 0);
      const std::string diff = differences(expected, snapshot(d.bag));
      EXPECT_EQ(diff, "");
      // In new mode the re-run's mailbag is the next kill's old one.
      at_start = !append && diff.empty();
    }
  }
}

TEST_F(LargePacket, TwoRunsStartedTogetherOneConvertsTheOtherStops) {
  run_dirs d;
  put_packet(d.packet);
  const dir_snapshot expected = reference_mailbag(d, "0");
  put_packet(d.packet);
  // The second run starts while the first one is surely working.
  background_run first(d.bag, d.args(), d.root / "err1");
  background_run second(d.bag, d.args(), d.root / "err2");
  const int a = first.wait(), b = second.wait();
  EXPECT_TRUE((a == 0 && b == 23) || (a == 23 && b == 0)) << a << " " << b;
  const std::string err = file_text(d.root / (a == 23 ? "err1" : "err2"));
  EXPECT_NE(err.find("Not allowed to write to existing file ..."), std::string::npos) << err;
  EXPECT_NE(err.find(fs::canonical(d.bag).string()), std::string::npos) << err;
  EXPECT_EQ(differences(expected, snapshot(d.bag)), "");
  EXPECT_FALSE(file_exists(d.packet + "/MESSAGES.DAT"));
}

}  // namespace
}  // namespace dov::test
