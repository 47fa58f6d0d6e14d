// The whole road on a board's real packet: Dov converts it, the reader
// shows a letter, R writes a reply in Kwil, P packs it, and MultiMail,
// opening the board's packet with that reply packet, lists the reply with
// its quote, subject, addressee and conference. Driven once by a key
// script and once in a real terminal (tmux). Skipped when the sample
// packet, tmux or MultiMail is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

constexpr const char* multimail = "/usr/bin/mm";

std::string sample_packet() {
  const std::string dir = test::shared_samples_dir();
  const std::string path = dir.empty() ? "" : dir + "/vision-3-bbs/VISION3.QWK";
  return !path.empty() && fs::exists(path) ? path : "";
}

// A mail directory holding the board's packet as BOARD.QWK, converted by
// `dov /c3`.
class road : public ::testing::Test {
 protected:
  void SetUp() override {
    packet_ = sample_packet();
    if (packet_.empty()) GTEST_SKIP() << "the sample packet is not there";
    mail_ = dir_ / "mail";
    fs::create_directories(mail_);
    fs::copy_file(packet_, mail_ + "/BOARD.QWK");
    const test::run_result r = test::run(test::bin("dov"), options({"/c3", "/sBOARD.QWK"}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(test::file_exists(mail_ + "/BAT1MAIL.KYR"));
  }

  test::run_options options(std::vector<std::string> args) const {
    test::run_options o;
    o.cwd = mail_;
    o.args = std::move(args);
    o.env["DOV_VIDEO"] = dir_ / "screen.dov";
    return o;
  }

  // The files a finished road leaves: the reply packet, nothing of the
  // reader's own, the letter read marked in the index.
  void expect_packed() {
    EXPECT_TRUE(test::file_exists(mail_ + "/VISION3.REP"));
    for (const std::string& name : test::list_dir(mail_)) {
      EXPECT_NE(name, "$$ACTIVE.KYR");
      EXPECT_NE(name, "RESPONSE.KYR");
      EXPECT_NE(name, "1.MSG");
    }
    const std::string index = test::read_text(mail_ + "/MAIL1IDX.KYR");
    ASSERT_EQ(index.size(), 24u);
    EXPECT_EQ(static_cast<unsigned char>(index[12 + 5]) & 0x40, 0x40);  // letter 2 read
  }

  // MultiMail opens the board's packet with our reply packet and shows the
  // reply: its subject, addressee and area, and its quote when read.
  void expect_multimail_lists_reply(const std::string& typed) {
    if (!fs::exists(multimail) || !test::tmux_available()) GTEST_SKIP() << "MultiMail or tmux is not installed";
    const std::string home = dir_ / "mmail";
    for (const char* d : {"down", "up", "save"}) fs::create_directories(home + "/" + d);
    test::write_text(home + "/taglines", "");
    test::write_text(home + "/addressbook", "");
    test::write_text(home + "/.mmailrc",
                     "Version: 0.52\nUserName: TestUser\nmmHomeDir: " + home + "\nTempDir: " + home +
                         "\nPacketDir: " + home + "/down\nReplyDir: " + home + "/up\nSaveDir: " + home +
                         "/save\nAddressBook: " + home + "/addressbook\nTaglineFile: " + home +
                         "/taglines\nzipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n"
                         "UseColors: No\nAutoSaveReplies: No\n");
    fs::copy_file(packet_, home + "/down/vision3.qwk");
    fs::copy_file(mail_ + "/VISION3.REP", home + "/up/vision3.rep");
    test::tmux_options o;
    o.columns = 100;
    o.rows = 30;
    o.env["MMAIL"] = home;
    test::tmux_session t(std::string(multimail) + " " + home + "/down/vision3.qwk", o);
    ASSERT_TRUE(t.wait_for("Existing replies found")) << t.capture();
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Letters written by you")) << t.capture();
    t.send_keys({"Up", "Up", "Up"});
    t.send_keys({"Enter"});
    // The list shows the subject without its "Re: ".
    const auto list = t.wait_for("All in Letters written by you");
    ASSERT_TRUE(list) << t.capture();
    const std::size_t at = list->find("Hello world");
    ASSERT_NE(at, std::string::npos) << *list;
    const std::string line = list->substr(list->rfind('\n', at) + 1, list->find('\n', at) - list->rfind('\n', at) - 1);
    EXPECT_NE(line.find("Alice"), std::string::npos) << *list;
    EXPECT_NE(line.find("General"), std::string::npos) << *list;
    t.send_keys({"Enter"});
    const auto letter = t.wait_for(typed);
    ASSERT_TRUE(letter) << t.capture();
    EXPECT_NE(letter->find("Alice wrote to All:"), std::string::npos) << *letter;
    EXPECT_NE(letter->find("A> First post!"), std::string::npos) << *letter;
    EXPECT_NE(letter->find("Re: Hello world"), std::string::npos) << *letter;
  }

  test::scratch_dir dir_;
  std::string packet_;
  std::string mail_;
};

TEST_F(road, KeyScriptReadsRepliesInKwilAndPacks) {
  // The area, its second letter, R with the offered subject and
  // addressee; in Kwil: to the end, two lines, Esc and Y; then back out
  // and P.
  test::write_text(dir_ / "keys",
                   "Enter Down Enter \"r\" Enter Enter\n"
                   "Ctrl-End \"Thanks, Alice.\" Enter \"See you.\" Esc \"y\"\n"
                   "Esc Esc \"p\" Esc\n");
  test::run_options o = options({});
  o.env["DOV_KEYS"] = dir_ / "keys";
  const test::run_result r = test::run(test::bin("kyr"), o);
  ASSERT_EQ(r.status, 0) << r.err;
  expect_packed();
  expect_multimail_lists_reply("Thanks, Alice.");
}

TEST_F(road, KwilLeftWithoutSavingRecordsNothing) {
  test::write_text(dir_ / "keys", "Enter Enter \"r\" Enter Enter Esc Esc Esc Esc\n");
  test::run_options o = options({});
  o.env["DOV_KEYS"] = dir_ / "keys";
  const test::run_result r = test::run(test::bin("kyr"), o);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& name : test::list_dir(mail_)) {
    EXPECT_NE(name, "RESPONSE.KYR");
    EXPECT_NE(name, "1.MSG");
    EXPECT_NE(name, "$$ACTIVE.KYR");
  }
}

TEST_F(road, KeysRunningOutInKwilLeaveNoReaderFiles) {
  // The script ends inside Kwil: its screen is the last one saved, with
  // the quote; the reader then ends as well, its files gone.
  test::write_text(dir_ / "keys", "Enter Enter \"r\" Enter Enter \"x\"\n");
  test::run_options o = options({});
  o.env["DOV_KEYS"] = dir_ / "keys";
  const test::run_result r = test::run(test::bin("kyr"), o);
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("key script exhausted"), std::string::npos);
  for (const std::string& name : test::list_dir(mail_)) {
    EXPECT_NE(name, "$$ACTIVE.KYR");
    EXPECT_NE(name, "RESPONSE.KYR");
  }
  const auto saved = test::read_bytes(dir_ / "screen.dov");
  ASSERT_TRUE(saved);
}

TEST_F(road, InATerminal) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::tmux_options o;
  o.cwd = mail_;
  test::tmux_session t(test::bin("kyr"), o);
  ASSERT_TRUE(t.wait_for("Areas with letters")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Hello world")) << t.capture();
  t.send_keys({"Down"});
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("First post!")) << t.capture();
  t.send_text("r");
  ASSERT_TRUE(t.wait_for("Subject: Re: Hello world")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("To: Alice")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("A> First post!")) << t.capture();  // Kwil, on the quote
  t.send_keys({"C-End"});
  t.send_text("Typed in a terminal.");
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Save the changed text?")) << t.capture();
  t.send_text("y");
  ASSERT_TRUE(t.wait_for("+- Next")) << t.capture();  // back in the letter window
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Mrk")) << t.capture();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for("Replies waiting")) << t.capture();
  t.send_text("p");
  ASSERT_TRUE(t.wait_for("Areas with letters", 20000)) << t.capture();
  t.send_keys({"Escape"});
  ASSERT_EQ(t.wait_exit(), 0) << t.capture();
  expect_packed();
  expect_multimail_lists_reply("Typed in a terminal.");
}

}  // namespace
}  // namespace dov
