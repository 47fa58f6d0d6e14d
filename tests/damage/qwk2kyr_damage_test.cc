// Qwk2Kyr on damaged packets made from a good one: each ends with its
// numbered error (never a crash), and every file that must outlive the
// failure is still there, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/damage/damage_support.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

constexpr std::size_t block = 128;

// A packet with bulletins, welcome, news, goodbye and menu files and three
// messages of one, two and three text blocks.
qwk_packet good_packet() {
  qwk_packet p;
  p.control.menu_file = "DOOR.MNU";
  p.control.conferences = {{0, "Main Board"}, {1, "General"}, {7, "Sysop Corner"}};
  qwk_message m1;
  m1.body = qwk_body({"Hello Jane,", "", "the first message."});
  qwk_message m2;
  m2.number = "2";
  m2.conference = 1;
  m2.subject = "Longer";
  m2.body = qwk_body({std::string(150, 'a'), "second"});
  qwk_message m3;
  m3.number = "3";
  m3.status = '*';
  m3.conference = 7;
  m3.body = qwk_body({std::string(200, 'b'), std::string(100, 'c'), "third"});
  p.messages = {m1, m2, m3};
  p.files = {{"BLT-1", "Bulletin one\r\n", {}},
             {"WELCOME", "\x1b[2J\x1b[1;1HWelcome!\r\n", {}},
             {"NEWS", "News of the day\r\n", {}},
             {"GOODBYE", "Bye\r\n", {}},
             {"DOOR.MNU", "menu", {}},
             {"000.NDX", "index", {}}};
  return p;
}

// Offset of the header block of message `n` (0-based) in MESSAGES.DAT.
std::size_t header_offset(const qwk_packet& p, std::size_t n) {
  std::size_t at = block;
  for (std::size_t i = 0; i < n; ++i) at += qwk_block_count(p.messages[i]) * block;
  return at;
}

// A mailbag left by an earlier run: a damaged packet must not touch it
// before CONTROL.DAT has been read whole.
void write_old_mailbag(const std::string& dir) {
  write_text(dir + "/USER1.KYR", std::string(43, 'u'));
  write_text(dir + "/AREAS1.KYR", "||old|old|");
  write_text(dir + "/ACCESS1.KYR", std::string(1792, '#'));
  write_text(dir + "/BAG_ID.KYR", "OLDBBS_1");
  write_text(dir + "/BAT1MAIL.KYR", "old mailbag\r\n");
  write_text(dir + "/MAIL1IDX.KYR", std::string(24, 'i'));
  write_text(dir + "/SUMMARY1.KYR", "old summary\r\n");
}

TEST(Qwk2KyrDamage, ControlFileCutAtEveryLine) {
  const qwk_packet p = good_packet();
  const std::string control = control_dat(p.control);
  // Start offsets of the lines up to the goodbye line (the last one).
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i + 1 < control.size(); ++i)
    if (control[i] == '\n') starts.push_back(i + 1);
  ASSERT_EQ(starts.size(), 11u + 2 * p.control.conferences.size() + 3);

  for (std::size_t line = 1; line <= starts.size(); ++line) {
    const std::size_t start = starts[line - 1];
    // Cut where the line begins and after its first byte: the read of this
    // line meets the end of the file.
    for (const std::size_t cut : {start, start + 1}) {
      SCOPED_TRACE("line " + std::to_string(line) + ", cut at " + std::to_string(cut));
      scratch_dir dir;
      write_packet(dir.path(), p);
      write_text(dir / "CONTROL.DAT", control.substr(0, cut));
      write_old_mailbag(dir.path());
      const dir_snapshot before = snapshot(dir.path());
      const run_result r = run_converter("qwk2kyr", dir.path(), converter_args("MESSAGES.DAT"));
      EXPECT_EQ(r.status, line == 7 ? 14 : 2) << r.err;
      // Nothing is touched, CONTROL.DAT and the menu file it names
      // included.
      EXPECT_EQ(differences(before, snapshot(dir.path())), "");
    }
  }
}

struct damage_case {
  const char* name;
  std::string messages;
  int status;
  // Index records of messages (after the bulletin's): a message's record
  // is written before its text blocks are read.
  std::size_t messages_converted;
};

std::vector<damage_case> message_damage(const qwk_packet& p) {
  const std::string good = messages_dat(p.messages);
  const std::size_t m2 = header_offset(p, 1), m3 = header_offset(p, 2);
  std::string count_flipped = good;  // message 2: 3 blocks -> 9
  count_flipped[m2 + qwk_block::blocks] = '9';
  std::string count_far = good;  // the last message: 999999 blocks
  count_far.replace(m3 + qwk_block::blocks, 6, "999999");
  std::string to_flipped = good;  // a byte of an addressee: still converts
  to_flipped[m2 + qwk_block::to + 2] ^= 0x20;
  std::string status_flipped = good;
  status_flipped[m2 + qwk_block::status] = '\xff';
  std::string conference_flipped = good;
  conference_flipped[m3 + qwk_block::conference] = '\xc8';
  return {
      {"good", good, 0, 3},
      {"block count of message 2 flipped past the end", count_flipped, 2, 2},
      {"block count of the last message far past the end", count_far, 2, 3},
      {"addressee byte flipped", to_flipped, 0, 3},
      {"status byte flipped", status_flipped, 0, 3},
      {"conference byte flipped", conference_flipped, 0, 3},
      {"tail cut inside the last message", good.substr(0, good.size() - 10), 2, 3},
      {"tail cut after message 2, half a header left", good.substr(0, m3 + 60), 0, 2},
      {"tail cut inside message 2", good.substr(0, m2 + block + 1), 2, 2},
      {"producer block cut", good.substr(0, 127), 2, 0},
  };
}

TEST(Qwk2KyrDamage, MessagesFileDamage) {
  const qwk_packet p = good_packet();
  for (const damage_case& c : message_damage(p)) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    write_packet(dir.path(), p);
    write_text(dir / "MESSAGES.DAT", c.messages);
    write_old_mailbag(dir.path());
    dir_snapshot before = snapshot(dir.path());
    const run_result r = run_converter("qwk2kyr", dir.path(), converter_args("MESSAGES.DAT"));
    EXPECT_EQ(r.status, c.status) << r.err;
    const dir_snapshot after = snapshot(dir.path());
    if (c.status == 0) {
      for (const char* used : {"CONTROL.DAT", "MESSAGES.DAT", "000.NDX", "BLT-1"}) EXPECT_FALSE(after.count(used)) << used;
      // One index record for the bulletin and one for every message.
      ASSERT_TRUE(after.count("MAIL1IDX.KYR"));
      EXPECT_EQ(after.at("MAIL1IDX.KYR").size(), 12 * (1 + c.messages_converted));
    } else {
      // A failed run changes nothing: the packet is whole (its menu and
      // goodbye files too), the old mailbag as it was.
      EXPECT_EQ(differences(before, after), "");
    }
  }
}

TEST(Qwk2KyrDamage, AppendingADamagedPacketKeepsTheOldMailbag) {
  const qwk_packet p = good_packet();
  scratch_dir dir;
  write_packet(dir.path(), p);
  ASSERT_EQ(run_converter("qwk2kyr", dir.path(), converter_args("MESSAGES.DAT")).status, 0);
  const dir_snapshot first = snapshot(dir.path());

  for (const damage_case& c : message_damage(p)) {
    if (c.status == 0) continue;
    SCOPED_TRACE(c.name);
    scratch_dir again;
    for (const auto& [name, bytes] : first) write_text(again / name, bytes);
    write_packet(again.path(), p);
    write_text(again / "MESSAGES.DAT", c.messages);
    dir_snapshot before = snapshot(again.path());
    const run_result r = run_converter("qwk2kyr", again.path(), converter_args("MESSAGES.DAT", "1"));
    EXPECT_EQ(r.status, c.status) << r.err;
    // The old mailbag cut back to what it was; the packet whole.
    EXPECT_EQ(differences(before, snapshot(again.path())), "");
  }
}

TEST(Qwk2KyrDamage, MissingOrEmptyFilesLoseNothing) {
  const qwk_packet p = good_packet();
  struct {
    const char* name;
    bool control, messages;
    int status;
  } cases[] = {
      {"no CONTROL.DAT", false, true, 1},
      {"no MESSAGES.DAT", true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch_dir dir;
    qwk_packet q = p;
    q.write_control = c.control;
    q.write_messages = c.messages;
    write_packet(dir.path(), q);
    write_old_mailbag(dir.path());
    const dir_snapshot before = snapshot(dir.path());
    EXPECT_EQ(run_converter("qwk2kyr", dir.path(), converter_args("MESSAGES.DAT")).status, c.status);
    EXPECT_EQ(differences(before, snapshot(dir.path())), "");
  }
}

}  // namespace
}  // namespace dov::test
