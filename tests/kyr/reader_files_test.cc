// What the reader does with the files of a mailbag made here: the
// replies row's changes and deletions, the refusal of a 100th reply, the
// screens the reader and Kwil leave in turn, and a damaged mailbag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "platform/video_file.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov {
namespace {

namespace fs = std::filesystem;
namespace fx = dov::fixture;

// A mailbag of a bulletin (area 0) and two letters in area 1 (the last
// row of the area list), converted by Qwk2Kyr.
class reader_files : public ::testing::Test {
 protected:
  void SetUp() override {
    mail_ = dir_ / "mail";
    fs::create_directories(mail_);
    test::qwk_packet packet;
    packet.control.message_count = "2";
    test::qwk_message a;
    a.number = "1";
    a.conference = 1;
    a.subject = "First";
    a.body = test::qwk_body({"The first letter."});
    test::qwk_message b = a;
    b.number = "2";
    b.subject = "Second";
    b.subject = "Second, and a subject lo";  // the header's field holds 25
    b.body = test::qwk_body({"Subject: " + long_subject, "", "The second letter."});
    packet.messages = {a, b};
    packet.files = {{"WELCOME", "Welcome to the test board.\r\n", {}}, {"BLT-1", "Bulletin number one.\r\n", {}}};
    test::write_packet(mail_, packet);
    test::run_options o;
    o.cwd = mail_;
    o.args = {"MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"};
    ASSERT_EQ(test::run(test::bin("qwk2kyr"), o).status, 0);
  }

  test::run_result kyr(const std::string& keys) {
    test::write_text(dir_ / "keys", keys);
    test::run_options o;
    o.cwd = mail_;
    o.env["DOV_KEYS"] = dir_ / "keys";
    o.env["DOV_VIDEO"] = dir_ / "screen.dov";
    return test::run(test::bin("kyr"), o);
  }

  std::string screen_text() {
    const auto image = read_video_file(dir_ / "screen.dov");
    return image ? test::screen_text(*image) : std::string();
  }

  test::scratch_dir dir_;
  std::string mail_;
  const std::string long_subject = "Second, and a subject longer than the header's field";
};

TEST_F(reader_files, RepliesRowChangesAndDeletes) {
  fx::reply_entry one{1, 1, 1, 0, "John Smith", "Re: First"};
  fx::reply_entry two{2, 2, 1, 0, "John Smith", "Re: Second"};
  test::write_text(mail_ + "/RESPONSE.KYR", fx::response_file({one, two}));
  test::write_text(mail_ + "/1.MSG", "One.\r\n");
  test::write_text(mail_ + "/2.MSG", "Two.\r\n");
  // The Replies row; C on reply 1: a longer subject, another addressee;
  // then Del on reply 2, answered Y; out without packing.
  const test::run_result r =
      kyr("Home Enter \"c\" \" again\" Enter Backspace Backspace Backspace Backspace Backspace \"Jones\" Enter\n"
          "Down Del \"y\" Esc Esc \"n\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  fx::reply_entry changed = one;
  changed.subject = "Re: First again";
  changed.to = "John Jones";
  EXPECT_EQ(test::read_text(mail_ + "/RESPONSE.KYR"), fx::response_file({changed}));
  EXPECT_TRUE(test::file_exists(mail_ + "/1.MSG"));
  EXPECT_FALSE(test::file_exists(mail_ + "/2.MSG"));
}

TEST_F(reader_files, AHundredthReplyIsRefused) {
  test::write_text(mail_ + "/99.MSG", "The last one there may be.\r\n");
  const test::run_result r = kyr("End Enter Enter \"r\" Enter Enter");
  EXPECT_EQ(r.status, 124);  // the notice waits for a key
  EXPECT_NE(screen_text().find("99 replies are waiting"), std::string::npos) << screen_text();
  for (const std::string& name : test::list_dir(mail_)) EXPECT_TRUE(name == "99.MSG" || !name.ends_with(".MSG")) << name;
  EXPECT_FALSE(test::file_exists(mail_ + "/$$ACTIVE.KYR"));
}

TEST_F(reader_files, TheScreenComesBackFromKwil) {
  // Kwil left without saving, or its keys used up: the reader's letter
  // window is the screen again, and the reply text is gone.
  const test::run_result r = kyr("End Enter Enter \"r\" Enter Enter");
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("key script exhausted"), std::string::npos);
  EXPECT_NE(screen_text().find("Message #:"), std::string::npos) << screen_text();
  EXPECT_FALSE(test::file_exists(mail_ + "/1.MSG"));
  EXPECT_FALSE(test::file_exists(mail_ + "/$$ACTIVE.KYR"));
  EXPECT_FALSE(test::file_exists(mail_ + "/RESPONSE.KYR"));
  EXPECT_EQ(kyr("End Enter Enter \"r\" Enter Enter Esc").status, 124);
  EXPECT_NE(screen_text().find("Message #:"), std::string::npos) << screen_text();
  EXPECT_FALSE(test::file_exists(mail_ + "/1.MSG"));
}

TEST_F(reader_files, ALongSubjectIsShownAndOfferedWhole) {
  EXPECT_EQ(kyr("End Enter End Enter").status, 124);
  EXPECT_NE(screen_text().find(" Subject:  " + long_subject), std::string::npos) << screen_text();
  EXPECT_EQ(kyr("End Enter End Enter \"r\"").status, 124);
  EXPECT_NE(screen_text().find("Subject: Re: " + long_subject), std::string::npos) << screen_text();
}

TEST_F(reader_files, BulletinsAndTheBoardsTexts) {
  EXPECT_EQ(kyr("\"b\" Enter").status, 124);
  EXPECT_NE(screen_text().find("Bulletin number one."), std::string::npos) << screen_text();
  EXPECT_EQ(kyr("\"w\"").status, 124);
  EXPECT_NE(screen_text().find("Welcome to the test board."), std::string::npos) << screen_text();
}

TEST_F(reader_files, DamagedMailbagShowsWhatCanBeReadAndNamesTheDamage) {
  // The mailbag cut inside the second letter's head: the first reads
  // whole, the second as far as it goes, named; nothing of it written.
  const std::string bag = test::read_text(mail_ + "/BAT1MAIL.KYR");
  const std::size_t second = bag.find("Message #:  2 ");
  ASSERT_NE(second, std::string::npos);
  test::write_text(mail_ + "/BAT1MAIL.KYR", bag.substr(0, second + 40));
  const std::string cut = test::read_text(mail_ + "/BAT1MAIL.KYR");
  EXPECT_EQ(kyr("End Enter Enter \" \"").status, 124);
  EXPECT_NE(screen_text().find("Damaged: head line missing"), std::string::npos) << screen_text();
  EXPECT_EQ(test::read_text(mail_ + "/BAT1MAIL.KYR"), cut);
  // An index pointing past the end of the file.
  std::string index = test::read_text(mail_ + "/MAIL1IDX.KYR");
  index[2 * 12 + 11] = 0x7F;  // record 0 is the bulletin's
  test::write_text(mail_ + "/MAIL1IDX.KYR", index);
  EXPECT_EQ(kyr("End Enter End Enter").status, 124);
  EXPECT_NE(screen_text().find("Damaged: index points past the mailbag's end"), std::string::npos) << screen_text();
}

}  // namespace
}  // namespace dov

namespace dov {
namespace {

TEST(ReaderStart, RefusalsHaveTheirStatusAndLeaveNothing) {
  struct {
    const char* what;
    std::vector<std::string> args;
    bool screen;
    int status;
    const char* says;
  } cases[] = {
      {"no terminal and no screen file", {}, false, 2, "needs a terminal"},
      {"no mailbag", {}, true, 1, ""},
      {"a bad node", {"-n", "0"}, true, 2, "-n wants a node character"},
      {"two directories", {"a", "b"}, true, 2, "only one directory"},
      {"a directory that is not there", {"missing"}, true, 2, "cannot enter the directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::scratch_dir dir;
    test::run_options o;
    o.cwd = dir.path();
    o.args = c.args;
    if (c.screen) o.env["DOV_VIDEO"] = dir / "screen.dov";
    o.env["DOV_KEYS"] = "/dev/null";
    const test::run_result r = test::run(test::bin("kyr"), o);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    for (const std::string& name : test::list_dir(dir.path())) EXPECT_EQ(name, "screen.dov");
  }
}

}  // namespace
}  // namespace dov
