// Each of the three chosen in dov's menu: its dialogs answered by a key
// script, the converter run in dov's place, its closing box on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/mailbag_format.h"
#include "formats/reply_fixture.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"
#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

struct dov_run {
  test::run_result result;
  std::string screen;  // every row's text, one line each
};

// The built dov, with the converters beside it, in `work` with `keys` as
// its key script; the screen and the script live in a directory of their
// own.
dov_run run_dov(const std::string& work, const std::string& keys) {
  test::scratch_dir aside;
  test::write_text(aside / "keys", keys);
  test::run_options o;
  o.cwd = work;
  o.env["DOV_KEYS"] = aside / "keys";
  o.env["DOV_VIDEO"] = aside / "screen.vid";
  o.env["DOV_ROWS"] = "25";
  dov_run r{test::run(test::bin("dov"), o), {}};
  if (const auto screen = read_video_file(aside / "screen.vid"))
    for (int row = 0; row < screen->rows; ++row) r.screen += screen->row_text(row) + "\n";
  return r;
}

std::string index_of(std::uint16_t flags_1, std::uint16_t flags_2) {
  std::string bytes;
  for (const std::uint16_t f : {flags_1, flags_2}) {
    const auto record = mailbag::encode_index({1, 0, f, 0, 0});
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

TEST(FromTheFrontEnd, ReFlagMarksTheChosenNodesIndex) {
  test::scratch_dir work;
  test::write_text(work / "MAIL1IDX.KYR", index_of(0x0000, 0x0001));
  test::write_text(work / "MAIL2IDX.KYR", index_of(0x0000, 0x4001));
  // Conversion 9, the picker's index, node 2, "Messages Read".
  const dov_run r = run_dov(work.path(), "\"9\" Enter \"M\" Enter Down Enter Down Enter\n");
  ASSERT_EQ(r.result.status, 0) << r.screen;
  EXPECT_EQ(test::read_text(work / "MAIL2IDX.KYR"), index_of(0x4000, 0x4001));
  EXPECT_EQ(test::read_text(work / "MAIL1IDX.KYR"), index_of(0x0000, 0x0001));
  EXPECT_NE(r.screen.find("1 messages marked read."), std::string::npos) << r.screen;
}

TEST(FromTheFrontEnd, Esc2TxtAppendsToTheChosenFilesText) {
  test::scratch_dir work;
  test::write_text(work / "WELCOME.ANS", "\x1b[2J\x1b[2;3Hhi\r\n");
  test::write_text(work / "welcome.txt", "old\r\n");
  // Conversion B, the picker's file, "Append".
  const dov_run r = run_dov(work.path(), "\"b\" Enter \"w\" Enter Down Enter\n");
  ASSERT_EQ(r.result.status, 0) << r.screen;
  EXPECT_EQ(test::read_text(work / "welcome.txt"), "old\r\n \r\n  hi\r\n\r\n");
  EXPECT_NE(r.screen.find("3 lines written to welcome.txt."), std::string::npos) << r.screen;
}

TEST(FromTheFrontEnd, UnPostTakesBackEveryPacketOfTheDirectory) {
  if (!fs::exists("/usr/bin/zip") || !fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "zip and unzip are needed";
  test::scratch_dir work;
  dov::fixture::reply_entry entry;
  entry.to = "MARY";
  const reply::reply_record record = reply::parse_reply_record(dov::fixture::response_record(entry));
  const std::string trailer = reply::build_trailer("x", {}, "MYBBS", "1.00");
  const qwk_block::bytes first = reply::first_block("MYBBS");
  const std::string reply = reply::reply_blocks(record, "JANE DOE", "Hello\r\n", trailer, 77, {});
  test::write_text(work / "MYBBS.MSG", std::string(first.begin(), first.end()) + reply + reply);
  test::run_options zip;
  zip.cwd = work.path();
  zip.args = {"-q", "-m", "MYBBS.REP", "MYBBS.MSG"};
  ASSERT_EQ(test::run("/usr/bin/zip", zip).status, 0);
  // Conversion A (no picker: every packet), node 1.
  const dov_run r = run_dov(work.path(), "\"a\" Enter Enter\n");
  ASSERT_EQ(r.result.status, 0) << r.screen;
  EXPECT_EQ(test::read_text(work / "1.MSG"), "Hello\r\n");
  EXPECT_EQ(test::read_text(work / "2.MSG"), "Hello\r\n");
  EXPECT_EQ(reply::parse_responses(test::read_text(work / "RESPONSE.KYR")).size(), 2u);
  EXPECT_TRUE(fs::exists(work / "MYBBS.REP"));
  EXPECT_NE(r.screen.find("2 replies taken back for editing."), std::string::npos) << r.screen;
}

// Started by the mail reader (no vector, $$Active.Kyr present): the
// built-in settings; with neither, code 21.
TEST(FromTheReader, BuiltInSettingsOrCode21) {
  test::scratch_dir work;
  test::write_text(work / "MAIL1IDX.KYR", index_of(0x4000, 0x4001));
  test::run_options o;
  o.cwd = work.path();
  for (const char* converter : {"reflag", "esc2txt", "unpost"}) {
    EXPECT_EQ(test::run(test::bin(converter), o).status, 21) << converter;
  }
  test::write_text(work / "$$ACTIVE.KYR", "");
  EXPECT_EQ(test::run(test::bin("reflag"), o).status, 0);
  EXPECT_EQ(test::read_text(work / "MAIL1IDX.KYR"), index_of(0x0000, 0x0001)) << "node 1, marked unread";
  const test::run_result esc2txt = test::run(test::bin("esc2txt"), o);
  EXPECT_EQ(esc2txt.status, 1);
  EXPECT_NE(esc2txt.err.find("(no source specified)"), std::string::npos) << esc2txt.err;
  const test::run_result unpost = test::run(test::bin("unpost"), o);
  EXPECT_EQ(unpost.status, 1);
  EXPECT_NE(unpost.err.find("*.REP"), std::string::npos) << "every packet looked for: " << unpost.err;
}

}  // namespace
}  // namespace dov
