// UnPost against Kyr2Rep with the real archivers: what one packs the
// other takes back, and Kyr2Rep packs that into the same bytes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "formats/reply_record.h"
#include "tests/damage/damage_support.h"
#include "tests/more_conv/converter_run.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

namespace fs = std::filesystem;
namespace fx = dov::fixture;

constexpr const char* board = "DOVTEST";

struct reply {
  fx::reply_entry entry;
  std::string text;
};

fx::reply_entry entry(std::uint16_t number, const std::string& to, std::uint16_t conference = 1,
                      std::uint16_t flags = 0) {
  fx::reply_entry e;
  e.number = number;
  e.to = to;
  e.subject = "Re: number " + std::to_string(number);
  e.conference = conference;
  e.flags = flags;
  e.reference = static_cast<std::uint16_t>(100 + number);
  return e;
}

constexpr const char* sixty = "Re: Modem prices and where to buy them cheaply, in the city.";

fx::reply_entry long_subject(fx::reply_entry e) {
  e.subject = sixty;
  return e;
}

// The replies of the round trip: a long line the packer wraps, an empty
// reply, a private one, one in conference 300, code page 437 letters, a
// line of exactly the wrap width, one without a line end, a paragraph of
// 5,000 characters and a subject of 60 characters.
std::vector<reply> round_trip_replies() {
  std::string long_line;
  for (int i = 0; i < 40; ++i) long_line += "word" + std::to_string(i) + " ";
  std::string paragraph;
  for (int i = 0; paragraph.size() < 5000; ++i) paragraph += "Sentence " + std::to_string(i) + " goes on.  ";
  return {
      {entry(1, "ALL"), "Hello all,\r\n\r\n" + long_line + "\r\n" + std::string(77, '-') + "\r\nBye\r\n"},
      {entry(2, "Empty Reply"), ""},
      {entry(3, "Mary Smith", 1, dov::reply::reply_flag_private), "Just for you.\r\n"},
      {entry(4, "Sysop", 300), "In conference 300.\r\nno line end"},
      {entry(5, "Jos\x82 M\x81ller"), "Gr\x81\xE1" "e aus M\x81nchen, \x87" "a va?\r\n"},
      {entry(6, "ALL"), paragraph + "\r\nThe end.\r\n"},
      {long_subject(entry(7, "Sysop")), "Subject: as typed, short.\r\n\r\nA reply.\r\n"},
  };
}

// A mail directory with the mailbag the replies answer, and the replies.
void write_mail(const std::string& mail, const std::vector<reply>& replies) {
  fs::create_directories(mail);
  test::write_text(mail + "/User1.Kyr", fx::user_file({}));
  test::write_text(mail + "/Bat1Mail.Kyr", fx::mailbag_file(board, "The Test Board"));
  if (replies.empty()) return;
  std::vector<fx::reply_entry> entries;
  for (const reply& r : replies) {
    entries.push_back(r.entry);
    test::write_text(mail + "/" + std::to_string(r.entry.number) + ".MSG", r.text);
  }
  test::write_text(mail + "/Response.Kyr", fx::response_file(entries));
}

// Kyr2Rep packs the replies of `mail` into <work>/DOVTEST.REP.
void pack(const std::string& mail, const std::string& work) {
  fs::create_directories(work);
  const test::screen_run r = test::run_on_screen("kyr2rep", work, test::seven_args(mail + "/*.Msg"));
  ASSERT_EQ(r.result.status, 0) << r.screen;
}

std::string unzip_member(const std::string& packet, const std::string& member) {
  test::run_options o;
  o.args = {"-p", packet, member};
  return test::run("/usr/bin/unzip", o).out;
}

void zip_file(const std::string& dir, const std::string& packet, const std::string& member) {
  test::run_options o;
  o.cwd = dir;
  o.args = {"-q", packet, member};
  ASSERT_EQ(test::run("/usr/bin/zip", o).status, 0);
}

bool archivers_present() { return fs::exists("/usr/bin/zip") && fs::exists("/usr/bin/unzip"); }

TEST(UnPost, RoundTripPacksIntoTheSameBytes) {
  if (!archivers_present()) GTEST_SKIP() << "zip and unzip are needed";
  test::scratch_dir dir;
  const std::vector<reply> replies = round_trip_replies();
  // The board numbers the conference of area 1 as 1001.
  const std::string table = "1 1001\r\n";
  write_mail(dir / "mail1", replies);
  test::write_text(dir / "mail1/CONFS1.KYR", table);
  pack(dir / "mail1", dir / "work1");
  const std::string first = unzip_member(dir / "work1/DOVTEST.REP", "DOVTEST.MSG");
  ASSERT_EQ(first.size() % 128, 0u);
  ASSERT_GT(first.size(), 128u * 11);
  EXPECT_EQ(first.substr(128 + 1, 7), "1001   ");
  EXPECT_EQ(first.substr(128 + 123, 2), "\xE9\x03");

  write_mail(dir / "mail2", {});
  test::write_text(dir / "mail2/CONFS1.KYR", table);
  const test::screen_run r = test::run_on_screen("unpost", dir / "mail2", test::seven_args("../work1/DOVTEST"));
  ASSERT_EQ(r.result.status, 0) << r.screen;
  EXPECT_NE(r.screen.find("7 replies taken back for editing."), std::string::npos) << r.screen;
  EXPECT_TRUE(fs::exists(dir / "work1/DOVTEST.REP"));
  // The texts come back as they were written, the long line whole again.
  for (const reply& rp : replies) {
    EXPECT_EQ(test::read_text(dir / "mail2/" + std::to_string(rp.entry.number) + ".MSG"), rp.text) << rp.entry.to;
  }
  const auto records = dov::reply::parse_responses(test::read_text(dir / "mail2/RESPONSE.KYR"));
  ASSERT_EQ(records.size(), replies.size());
  EXPECT_EQ(records[2].flags, dov::reply::reply_flag_private);
  EXPECT_EQ(records[0].conference, 1) << "the area of conference 1001";
  EXPECT_EQ(records[3].conference, 300);
  EXPECT_EQ(records[4].addressee, "Jos\x82 M\x81ller");
  EXPECT_EQ(records[6].subject, sixty) << "the whole subject, from its line";
  // Nothing else is left in the mail directory: no private directory.
  EXPECT_EQ(test::list_dir(dir / "mail2"),
            (std::vector<std::string>{"1.MSG", "2.MSG", "3.MSG", "4.MSG", "5.MSG", "6.MSG", "7.MSG", "Bat1Mail.Kyr",
                                      "CONFS1.KYR", "RESPONSE.KYR", "User1.Kyr"}));

  pack(dir / "mail2", dir / "work2");
  EXPECT_EQ(unzip_member(dir / "work2/DOVTEST.REP", "DOVTEST.MSG"), first);
}

TEST(UnPost, AppendsRecordsWithNumbersThatGoOn) {
  if (!archivers_present()) GTEST_SKIP() << "zip and unzip are needed";
  test::scratch_dir dir;
  write_mail(dir / "mail1", {{entry(1, "ALL"), "one\r\n"}, {entry(2, "BOB"), "two\r\n"}});
  pack(dir / "mail1", dir / "work1");

  // The reader already holds replies 3 and 7 and a reply text 12.MSG.
  fs::create_directories(dir / "mail2");
  const std::string old_records = fx::response_file({entry(3, "OLD"), entry(7, "OLDER")});
  test::write_text(dir / "mail2/Response.Kyr", old_records);
  test::write_text(dir / "mail2/3.MSG", "three\r\n");
  test::write_text(dir / "mail2/12.MSG", "twelve\r\n");
  fs::copy_file(dir / "work1/DOVTEST.REP", dir / "mail2/DOVTEST.REP");
  const test::screen_run r = test::run_on_screen("unpost", dir / "mail2", test::seven_args("*"));
  ASSERT_EQ(r.result.status, 0) << r.screen;

  const std::string records = test::read_text(dir / "mail2/Response.Kyr");
  ASSERT_EQ(records.size(), 4u * dov::reply::reply_record_size);
  EXPECT_EQ(records.substr(0, old_records.size()), old_records);
  const auto parsed = dov::reply::parse_responses(records);
  EXPECT_EQ(parsed[2].number, 13);
  EXPECT_EQ(parsed[2].addressee, "ALL");
  EXPECT_EQ(parsed[3].number, 14);
  EXPECT_EQ(test::read_text(dir / "mail2/13.MSG"), "one\r\n");
  EXPECT_EQ(test::read_text(dir / "mail2/14.MSG"), "two\r\n");
  EXPECT_EQ(test::read_text(dir / "mail2/3.MSG"), "three\r\n");
  EXPECT_EQ(test::read_text(dir / "mail2/12.MSG"), "twelve\r\n");
}

TEST(UnPost, DamagedOrOverfullPacketChangesNothing) {
  if (!archivers_present()) GTEST_SKIP() << "zip and unzip are needed";
  test::scratch_dir dir;
  write_mail(dir / "mail1", {{entry(1, "ALL"), "one\r\n"}, {entry(2, "BOB"), "two\r\n"}});
  pack(dir / "mail1", dir / "work1");

  fs::create_directories(dir / "bad");
  test::write_text(dir / "bad/DOVTEST.MSG", "12345");  // not whole blocks, no block 0
  zip_file(dir / "bad", "DAMAGED.REP", "DOVTEST.MSG");
  fs::rename(dir / "bad/DAMAGED.REP", dir / "bad/DOVTEST.REP");
  test::write_text(dir / "bad/OTHER.MSG", std::string(256, ' '));
  zip_file(dir / "bad", "OTHER.REP", "OTHER.MSG");
  fs::rename(dir / "bad/OTHER.REP", dir / "bad/NOMSG.REP");  // holds OTHER.MSG, not NOMSG.MSG
  test::write_text(dir / "bad/JUNK.REP", "not an archive");
  // A sound message file, but as a link in the packet: it points outside.
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "linked");
  test::write_text(dir / "outside/DOVTEST.MSG", unzip_member(dir / "work1/DOVTEST.REP", "DOVTEST.MSG"));
  fs::create_symlink(dir / "outside/DOVTEST.MSG", dir / "linked/DOVTEST.MSG");
  {
    test::run_options o;
    o.cwd = dir / "linked";
    o.args = {"-q", "-y", "DOVTEST.REP", "DOVTEST.MSG"};
    ASSERT_EQ(test::run("/usr/bin/zip", o).status, 0);
    fs::remove(dir / "linked/DOVTEST.MSG");
  }

  struct {
    const char* name;
    std::string source;
    std::string existing_text;  // a reply text already in the mail directory
    int status;
    const char* detail;
    const char* config = "";    // Config.Kyr of the mail directory
  } cases[] = {
      {"a message file of five bytes", dir / "bad/DOVTEST.REP", "", 24, "DOVTEST.REP"},
      {"no message file of the packet's name", dir / "bad/NOMSG", "", 24, "NOMSG.REP"},
      {"no archive at all", dir / "bad/JUNK", "", 24, "JUNK.REP"},
      {"a message file that is a link", dir / "linked/DOVTEST", "", 24, "DOVTEST.REP"},
      {"no packet", dir / "bad/NONE", "", 1, "NONE.REP"},
      {"numbers past 99", dir / "work1/DOVTEST.REP", "98.MSG", 3, "100.MSG"},
      {"no unpack program", dir / "work1/DOVTEST.REP", "", 20, "'Pak' was not found.", "Packer Pak\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::scratch_dir mail;
    const std::string old_records = fx::response_file({entry(4, "OLD")});
    test::write_text(mail / "Response.Kyr", old_records);
    test::write_text(mail / "4.MSG", "four\r\n");
    if (!c.existing_text.empty()) test::write_text(mail / c.existing_text, "kept\r\n");
    if (*c.config) test::write_text(mail / "Config.Kyr", c.config);
    const test::dir_snapshot before = test::snapshot(mail.path());
    const test::dir_snapshot packets = test::snapshot(dir / "bad");
    const std::vector<std::string> names = test::list_dir(mail.path());

    const test::screen_run r = test::run_on_screen("unpost", mail.path(), test::seven_args(c.source));
    EXPECT_EQ(r.result.status, c.status);
    EXPECT_NE(r.screen.find(c.detail), std::string::npos) << r.screen;
    EXPECT_EQ(test::differences(before, test::snapshot(mail.path())), "");
    EXPECT_EQ(test::list_dir(mail.path()), names);
    EXPECT_EQ(test::differences(packets, test::snapshot(dir / "bad")), "");
  }
}

// UnPost killed as it enters its n-th call of `calls` (strace injects
// SIGKILL), for every n until a run gets through, then run again: the
// mail directory must be that of one clean run. Killed while putting its
// files in place, the next run used to number its replies on past the
// texts the killed one had left (replies twice) or stop at 99 with code 3.
TEST(UnPost, KilledAnywhereTheNextRunGivesTheFilesOfOneCleanRun) {
  if (!archivers_present() || !fs::exists("/usr/bin/strace")) GTEST_SKIP() << "zip, unzip and strace are needed";
  test::scratch_dir dir;
  std::vector<reply> replies;
  for (std::uint16_t n = 1; n <= 5; ++n) replies.push_back({entry(n, "ALL"), "Text " + std::to_string(n) + "\r\n"});
  write_mail(dir / "mail1", replies);
  pack(dir / "mail1", dir / "work1");
  const auto start = [&](const std::string& mail) {
    fs::create_directories(mail);
    test::write_text(mail + "/Response.Kyr", fx::response_file({entry(4, "OLD")}));
    test::write_text(mail + "/4.MSG", "four\r\n");
    fs::copy_file(dir / "work1/DOVTEST.REP", mail + "/DOVTEST.REP");
  };
  const auto plain_run = [](const std::string& mail) {
    test::run_options o;
    o.cwd = mail;
    o.args = test::seven_args("*");
    o.unset_env = {"DOV_VIDEO"};
    return test::run(test::bin("unpost"), o);
  };
  start(dir / "clean");
  ASSERT_EQ(plain_run(dir / "clean").status, 0);
  const test::dir_snapshot clean = test::snapshot(dir / "clean");
  for (const char* calls : {"rename", "fdatasync"}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(calls) + " #" + std::to_string(n));
      test::scratch_dir mail;
      start(mail.path());
      test::run_options o;
      o.cwd = mail.path();
      o.args = {"-o", "/dev/null", "-e", std::string("inject=") + calls + ":signal=KILL:when=" + std::to_string(n),
                test::bin("unpost")};
      for (const std::string& a : test::seven_args("*")) o.args.push_back(a);
      o.unset_env = {"DOV_VIDEO"};
      const test::run_result killed = test::run("/usr/bin/strace", o);
      if (n == 1 && killed.status != 128 + 9 && killed.status != 0) GTEST_SKIP() << "strace cannot trace here";
      ASSERT_TRUE(killed.status == 128 + 9 || killed.status == 0) << killed.status << killed.err;
      if (killed.status == 0) {
        EXPECT_EQ(test::differences(clean, test::snapshot(mail.path())), "");
        break;
      }
      const test::run_result again = plain_run(mail.path());
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(test::differences(clean, test::snapshot(mail.path())), "");
      if (HasFailure()) break;
    }
  }
}

}  // namespace
}  // namespace dov
