// Kyr2Rep on damaged reader files: each ends with its numbered error, and
// the reader's files and an earlier packet are still there, byte for
// byte, since nothing is deleted before the reply message file is whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "tests/damage/damage_support.h"

namespace dov::test {
namespace {

namespace fx = dov::fixture;

struct reader_files {
  std::string user = fx::user_file({});
  std::string mailbag = fx::mailbag_file("MYBBS", "The Test Board");
  std::string responses;
  std::vector<std::pair<std::string, std::string>> texts = {{"1.MSG", "Hello there\r\n"},
                                                            {"2.MSG", "Second reply\r\n"}};
  std::string origin = "My own origin\r\n";

  reader_files() {
    fx::reply_entry a;
    a.number = 1;
    fx::reply_entry b;
    b.number = 2;
    b.conference = 1;
    responses = fx::response_file({a, b});
  }
};

struct setup {
  scratch_dir scratch;
  std::string mail = scratch / "mail";
  std::string work = scratch / "work";

  explicit setup(const reader_files& f) {
    std::filesystem::create_directories(mail);
    std::filesystem::create_directories(work);
    write_text(mail + "/User1.Kyr", f.user);
    write_text(mail + "/Bat1Mail.Kyr", f.mailbag);
    write_text(mail + "/Response.Kyr", f.responses);
    write_text(mail + "/Origin.Kyr", f.origin);
    for (const auto& [name, bytes] : f.texts) write_text(mail + "/" + name, bytes);
  }
  run_result run() const { return run_converter("kyr2rep", work, converter_args(mail + "/*.Msg")); }
};

TEST(Kyr2RepDamage, DamagedReaderFilesStopBeforeAnythingIsTouched) {
  const reader_files good;
  std::string third_line_flipped = good.mailbag;
  const std::size_t tag = third_line_flipped.find("QWK2KYR");
  ASSERT_NE(tag, std::string::npos);
  third_line_flipped[tag + 1] ^= 0x01;
  const std::size_t second_end = good.mailbag.find('\n', good.mailbag.find('\n') + 1);

  struct {
    const char* name;
    reader_files files;
    int status;
  } cases[] = {
      {"Response.Kyr one byte short of a record", [&] { auto f = good; f.responses.resize(156); return f; }(), 2},
      {"Response.Kyr empty", [&] { auto f = good; f.responses.clear(); return f; }(), 2},
      {"user file cut to 42 bytes", [&] { auto f = good; f.user.resize(42); return f; }(), 2},
      {"user file empty", [&] { auto f = good; f.user.clear(); return f; }(), 2},
      {"mailbag tag byte flipped", [&] { auto f = good; f.mailbag = third_line_flipped; return f; }(), 19},
      {"mailbag cut after two lines", [&] { auto f = good; f.mailbag.resize(second_end + 1); return f; }(), 19},
      {"mailbag empty", [&] { auto f = good; f.mailbag.clear(); return f; }(), 19},
      {"no reply texts", [&] { auto f = good; f.texts.clear(); return f; }(), 1},
      {"conference table damaged",
       [&] { auto f = good; f.texts.push_back({"CONFS1.KYR", "1 1001\r\n1 1002\r\n"}); return f; }(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setup s(c.files);
    // A packet of an earlier run waits for the board in the work directory.
    write_text(s.work + "/MYBBS.REP", "an earlier packet");
    const dir_snapshot mail_before = snapshot(s.mail), work_before = snapshot(s.work);
    const run_result r = s.run();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(differences(mail_before, snapshot(s.mail)), "");
    EXPECT_EQ(differences(work_before, snapshot(s.work)), "");
  }
}

TEST(Kyr2RepDamage, RepliesWithoutTextOrWithJunkArePackedOrLeftOut) {
  reader_files f;
  // A third record for a reply whose text is missing, and junk after the
  // last whole record.
  fx::reply_entry missing;
  missing.number = 3;
  f.responses += fx::response_record(missing) + std::string(100, '\xff');
  f.texts.push_back({"2.MSG", std::string("\x00\x1a\xe3junk", 7)});
  setup s(f);
  const run_result r = s.run();
  if (r.status == 20) GTEST_SKIP() << "no archiver: " << r.err;
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(s.work + "/MYBBS.REP"));
  // The reader's files are gone once packed, Origin.Kyr stays.
  const dir_snapshot after = snapshot(s.mail);
  EXPECT_FALSE(after.count("Response.Kyr"));
  EXPECT_FALSE(after.count("1.MSG"));
  EXPECT_EQ(after.at("Origin.Kyr"), f.origin);
}

TEST(Kyr2RepDamage, AnUnreadablePacketStopsTheRunWithEverythingKept) {
  const reader_files good;
  setup s(good);
  write_text(s.work + "/MYBBS.REP", "PK\x03\x04 not really a zip archive");
  const dir_snapshot mail_before = snapshot(s.mail), work_before = snapshot(s.work);
  const run_result r = s.run();
  // The unpacking archiver fails: code 20, nothing written yet.
  EXPECT_EQ(r.status, 20) << r.err;
  EXPECT_EQ(differences(mail_before, snapshot(s.mail)), "");
  EXPECT_EQ(differences(work_before, snapshot(s.work)), "");
}

TEST(Kyr2RepDamage, PacketWithADamagedMessageFileIsCode24WithEverythingKept) {
  // A zip packet whose message file is not whole blocks after block 0: the
  // new replies would follow the damage and no reader would find them.
  const std::string block0 = "MYBBS" + std::string(123, ' ');
  const struct {
    const char* name;
    std::string message_file;
  } cases[] = {
      {"five bytes", "MYBBS"},
      {"block 0 and a cut block", block0 + std::string(60, ' ')},
      {"no block 0", std::string(256, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const reader_files good;
    setup s(good);
    write_text(s.scratch / "MYBBS.MSG", c.message_file);
    run_options zip;
    zip.cwd = s.scratch.path();
    zip.args = {"-q", s.work + "/MYBBS.REP", "MYBBS.MSG"};
    if (run("/usr/bin/zip", zip).status != 0) GTEST_SKIP() << "zip is not installed";
    const dir_snapshot mail_before = snapshot(s.mail), work_before = snapshot(s.work);
    const run_result r = s.run();
    EXPECT_EQ(r.status, 24) << r.err;
    EXPECT_EQ(differences(mail_before, snapshot(s.mail)), "");
    EXPECT_EQ(differences(work_before, snapshot(s.work)), "");
  }
}

TEST(Kyr2RepDamage, DamagedLeftoverMessageFileIsCode24WithEverythingKept) {
  // A message file of five bytes lies where the replies would be added
  // (no packet): nothing goes after it.
  const reader_files good;
  setup s(good);
  write_text(s.work + "/MYBBS.MSG", "MYBBS");
  const dir_snapshot mail_before = snapshot(s.mail), work_before = snapshot(s.work);
  const run_result r = s.run();
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_EQ(differences(mail_before, snapshot(s.mail)), "");
  EXPECT_EQ(differences(work_before, snapshot(s.work)), "");
}

}  // namespace
}  // namespace dov::test
