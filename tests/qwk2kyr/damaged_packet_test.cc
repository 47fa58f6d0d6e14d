// Damaged packets end with their numbered error, never a crash; the real
// sample packets convert or fail as their damage calls for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/qwk2kyr/qwk2kyr_run.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

qwk_packet small_packet() {
  qwk_packet p;
  qwk_message m;
  m.body = qwk_body({"Hello", "there"});
  qwk_message m2 = m;
  m2.number = "2";
  p.messages = {m, m2};
  return p;
}

// Runs the converter on a packet in its own directory; the exit status.
int convert(const std::string& control, const std::string& messages, std::string* mailbag = nullptr) {
  scratch_dir dir;
  write_text(dir / "CONTROL.DAT", control);
  write_text(dir / "MESSAGES.DAT", messages);
  const qwk_run r = run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT"));
  if (mailbag) *mailbag = read_text(dir / "BAT1MAIL.KYR");
  EXPECT_LT(r.result.status, 128) << "ended by a signal";
  return r.result.status;
}

TEST(Qwk2KyrDamage, MessagesFile) {
  const qwk_packet p = small_packet();
  const std::string control = control_dat(p.control);
  const std::string good = messages_dat(p.messages);
  std::string huge_count = good;
  huge_count.replace(128 + 116, 6, "999999");
  std::string zero_count = good;
  zero_count.replace(128 + 116, 6, "0     ");
  std::string junk_count = good;
  junk_count.replace(128 + 116, 6, "\xff\x01junk");
  // A message larger than what is read at a time (256 KB), cut past that.
  qwk_packet large = p;
  large.messages.back().body = std::string(400000, 'w');
  std::string large_cut = messages_dat(large.messages);
  large_cut.resize(large_cut.size() - 1000);
  std::string junk_header = good;
  for (std::size_t i = 128; i < 256; ++i) junk_header[i] = static_cast<char>((i * 151) & 0xFF);
  struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"good", good, 0},
      {"shorter than the producer block", good.substr(0, 100), 2},
      {"producer block only", good.substr(0, 128), 0},
      {"trailing piece of a block", good + std::string(50, 'x'), 0},
      {"ends inside a message", good.substr(0, good.size() - 10), 2},
      {"ends inside a message larger than a read", large_cut, 2},
      {"block count far past the end", huge_count, 2},
      {"block count zero", zero_count, 0},
      {"block count not a number", junk_count, 0},
      {"binary junk header", junk_header, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(control, c.bytes), c.status) << c.name;
}

TEST(Qwk2KyrDamage, ZeroBlockCountTakesTheTextForHeaders) {
  // Text blocks read as headers: whatever they hold, nothing overruns.
  const qwk_packet p = small_packet();
  std::string bytes = messages_dat(p.messages);
  bytes.replace(128 + 116, 6, "0     ");
  std::string mailbag;
  EXPECT_EQ(convert(control_dat(p.control), bytes, &mailbag), 0);
  EXPECT_NE(mailbag.find("Message #:  1 "), std::string::npos);
}

TEST(Qwk2KyrDamage, ControlFile) {
  const qwk_packet p = small_packet();
  const std::string messages = messages_dat(p.messages);
  qwk_control no_end = p.control;
  no_end.end_last_line = false;
  qwk_control huge = p.control;
  huge.conference_count = "65535";
  qwk_control long_lines = p.control;
  long_lines.board_name = std::string(10000, 'B');
  long_lines.user_name = std::string(10000, 'U');
  qwk_control lf_only = p.control;
  lf_only.line_end = "\n";
  const std::string good = control_dat(p.control);
  struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"good", good, 0},
      {"unix line ends", control_dat(lf_only), 0},
      {"goodbye line without line end", control_dat(no_end), 2},
      {"ends before the user name", good.substr(0, good.find("Jane Doe")), 14},
      {"65535 conferences", control_dat(huge), 2},
      {"10,000-character lines", control_dat(long_lines), 0},  // in pieces of 79: lines enough
      {"no line ends at all", std::string(5000, 'x'), 0},
      {"empty", "", 2},
      {"binary junk", std::string("\x00\xff\x1b[2J\x01\x02", 8), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(c.bytes, messages), c.status) << c.name;
}

TEST(Qwk2KyrDamage, MissingControlFileIsError1) {
  scratch_dir dir;
  qwk_packet p = small_packet();
  p.write_control = false;
  write_packet(dir.path(), p);
  EXPECT_EQ(run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT")).result.status, 1);
  EXPECT_TRUE(file_exists(dir / "MESSAGES.DAT"));
}

TEST(Qwk2KyrDamage, NamesFromControlNeverLeaveTheirDirectory) {
  scratch_dir top;
  const std::string cwd = top / "work";
  ASSERT_EQ(std::system(("mkdir -p '" + cwd + "/pk'").c_str()), 0);
  write_text(top / "KEEP.TXT", "must stay");
  qwk_packet p = small_packet();
  p.control.menu_file = "../KEEP.TXT";
  p.control.goodbye_file = top / "KEEP.TXT";
  p.control.welcome_file = "..\\KEEP.TXT";
  p.control.news_file = "C:KEEP.TXT";
  write_packet(cwd + "/pk", p);
  EXPECT_EQ(run_qwk2kyr(cwd, qwk_args("pk/MESSAGES.DAT")).result.status, 0);
  EXPECT_EQ(read_text(top / "KEEP.TXT"), "must stay");
}

TEST(Qwk2KyrDamage, MenuAndGoodbyeNamesNeverDeleteTheUsersOwnFiles) {
  // A board that names the user's mailbag or configuration, or the replies
  // not yet sent, as its menu or goodbye file must not make the run delete
  // them.
  struct kept_case {
    const char* menu;
    const char* goodbye;
    std::vector<std::pair<std::string, std::string>> files;  // as they lie beside the mailbag
  };
  const kept_case cases[] = {
      {"CONFIG.KYR", "Mail2Idx.Kyr", {{"Config.Kyr", "DOV_PointNet 1\r\n"}, {"mail2idx.kyr", "another node's index"}}},
      {"DOVTEST.REP", "4.msg", {{"dovtest.rep", "replies not sent yet"}, {"4.MSG", "a reply"}}},
  };
  for (const kept_case& c : cases) {
    SCOPED_TRACE(c.menu);
    scratch_dir top;
    const std::string cwd = top / "work";
    std::filesystem::create_directories(cwd + "/pk");
    for (const auto& [name, bytes] : c.files) write_text(cwd + "/" + name, bytes);
    qwk_packet p = small_packet();
    p.control.menu_file = c.menu;
    p.control.goodbye_file = c.goodbye;
    write_packet(cwd + "/pk", p);
    EXPECT_EQ(run_qwk2kyr(cwd, qwk_args("pk/MESSAGES.DAT")).result.status, 0);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(read_text(cwd + "/" + name), bytes) << name;
  }
}

TEST(Qwk2KyrDamage, WelcomeNamedAsAMailbagFileIsReadNotDeleted) {
  // The packet unpacked beside the mailbag: a welcome line naming the user
  // file must not delete the one the run has just written.
  scratch_dir dir;
  qwk_packet p = small_packet();
  p.control.welcome_file = "USER1.KYR";
  write_packet(dir.path(), p);
  write_text(dir / "USER1.KYR", "an old user file");
  EXPECT_EQ(run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT")).result.status, 0);
  EXPECT_EQ(read_text(dir / "USER1.KYR").size(), 43u);
}

TEST(Qwk2KyrDamage, AppendedFilesThatAreNoFilesStopTheRun) {
  // A pipe where the echo log or the mailbag is extended: code 1 with its
  // name at once (never a wait for a reader), nothing changed.
  struct pipe_case {
    const char* name;
    const char* append;
    const char* detail;
  };
  for (const pipe_case c : {pipe_case{"ECHO.LOG", "0", "ECHO.LOG"}, pipe_case{"BAT1MAIL.KYR", "1", "Bat1Mail.Kyr"}}) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    std::filesystem::create_directories(dir / "pk");
    write_packet(dir / "pk", small_packet());
    write_text(dir / "CONFIG.DOV", "DOV_EchoStat ECHO.LOG\r\n");
    write_text(dir / "MAIL1IDX.KYR", "");
    ASSERT_EQ(::mkfifo((dir / c.name).c_str(), 0644), 0);
    run_options o;
    o.cwd = dir.path();
    o.args = qwk_args("pk/MESSAGES.DAT", "1", c.append);
    o.unset_env = {"DOV_VIDEO"};
    o.timeout_seconds = 20;
    const run_result r = run(bin("qwk2kyr"), o);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(std::string("\n") + c.detail + "\n"), std::string::npos) << r.err;
    std::vector<std::string> expected{c.name, "CONFIG.DOV", "MAIL1IDX.KYR", "pk"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list_dir(dir.path()), expected);
    EXPECT_TRUE(file_exists(dir / "pk/MESSAGES.DAT"));
  }
}

TEST(Qwk2KyrDamage, PacketFilesThatAreNoFilesAreNotRead) {
  // Unpacked archives can hold links; one to a device never ends.
  scratch_dir dir;
  write_packet(dir.path(), small_packet());
  std::filesystem::create_symlink("/dev/zero", dir / "WELCOME");
  std::filesystem::create_directory(dir / "NEWS");
  EXPECT_EQ(run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT")).result.status, 0);
  EXPECT_EQ(read_text(dir / "SUMMARY1.KYR").substr(0, 38), "\r\nMessages that you selected to read\r\n");

  scratch_dir other;
  write_packet(other.path(), small_packet());
  std::filesystem::remove(other / "CONTROL.DAT");
  std::filesystem::create_symlink("/dev/zero", other / "CONTROL.DAT");
  EXPECT_EQ(run_qwk2kyr(other.path(), qwk_args("MESSAGES.DAT")).result.status, 1);
}

// ---- the real sample packets --------------------------------------------

std::string unzip_sample(const std::string& zip, const std::string& dir) {
  const std::string samples = shared_samples_dir();
  if (samples.empty()) return {};
  const std::string path = samples + "/" + zip;
  if (!file_exists(path)) return {};
  if (std::system(("unzip -q -o '" + path + "' -d '" + dir + "' >/dev/null 2>&1").c_str()) != 0) return {};
  return path;
}

TEST(Qwk2KyrSamples, BoardPacketConverts) {
  scratch_dir dir;
  if (unzip_sample("vision-3-bbs/VISION3.QWK", dir.path()).empty()) GTEST_SKIP() << "sample packets absent";
  const qwk_run r = run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  // Both messages are in the mailbag, the last lines without a line end
  // included.
  EXPECT_EQ(read_text(dir / "MAIL1IDX.KYR").size(), 24u);
  const std::string mailbag = read_text(dir / "BAT1MAIL.KYR");
  EXPECT_NE(mailbag.find("=   QWK2KYR * VISION3  * ViSiON/3 BBS"), std::string::npos);
  for (const char* text : {"Welcome to ViSiON/3.\r\nEnjoy your stay.\r\n", "First post!\r\n", "Group:  General (1)"})
    EXPECT_NE(mailbag.find(text), std::string::npos) << text;
  EXPECT_EQ(read_text(dir / "AREAS1.KYR").substr(0, 18), "||General|General|");
  // Its welcome and news files are named but not in the packet.
  EXPECT_EQ(read_text(dir / "SUMMARY1.KYR").substr(0, 42), "\r\nMessages that you selected to read\r\n\r\n1 ");
  EXPECT_EQ(read_text(dir / "USER1.KYR").substr(0, 8), "TESTUSER");
  EXPECT_FALSE(file_exists(dir / "MESSAGES.DAT"));
  EXPECT_FALSE(file_exists(dir / "001.NDX"));
  EXPECT_NE(box_text(r.screen, 1).find("2 messages converted (1 to you!)."), std::string::npos);
}

TEST(Qwk2KyrSamples, DamagedGeneratorPackets) {
  struct {
    const char* zip;
    int status;
  } cases[] = {
      {"QwkNet/DEMO1.QWK", 2},     // CONTROL.DAT ends before its goodbye line
      {"QwkNet/MULTICNF.QWK", 2},  // conference numbers missing: the list runs off the end
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    if (unzip_sample(c.zip, dir.path()).empty()) GTEST_SKIP() << "sample packets absent";
    const qwk_run r = run_qwk2kyr(dir.path(), qwk_args("MESSAGES.DAT"));
    EXPECT_EQ(r.result.status, c.status) << c.zip;
    EXPECT_TRUE(file_exists(dir / "MESSAGES.DAT")) << c.zip;
  }
}

}  // namespace
}  // namespace dov::test
