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

#include "formats/fido_packet.h"
#include "platform/video_file.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"
#include "tests/support/tmux.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

constexpr const char* multimail = "/usr/bin/mm";

// MultiMail, in a home of its own under `home`, opens the board's packet
// (as `name`.qwk) with our reply packet beside it; its list of the user's
// letters shows a line holding every text of `row` (the list shows a
// subject without its "Re: "), and that letter, read, every text of
// `letter`.
void expect_multimail_shows(const std::string& home, const std::string& packet, const std::string& name,
                            const std::string& rep, const std::string& user, const std::vector<std::string>& row,
                            const std::vector<std::string>& letter) {
  if (!fs::exists(multimail) || !test::tmux_available()) GTEST_SKIP() << "MultiMail or tmux is not installed";
  for (const char* d : {"down", "up", "save"}) fs::create_directories(home + "/" + d);
  test::write_text(home + "/taglines", "");
  test::write_text(home + "/addressbook", "");
  test::write_text(home + "/.mmailrc",
                   "Version: 0.52\nUserName: " + user + "\nmmHomeDir: " + home + "\nTempDir: " + home +
                       "\nPacketDir: " + home + "/down\nReplyDir: " + home + "/up\nSaveDir: " + home +
                       "/save\nAddressBook: " + home + "/addressbook\nTaglineFile: " + home +
                       "/taglines\nzipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n"
                       "UseColors: No\nAutoSaveReplies: No\n");
  fs::copy_file(packet, home + "/down/" + name + ".qwk");
  fs::copy_file(rep, home + "/up/" + name + ".rep");
  test::tmux_options o;
  o.columns = 100;
  o.rows = 30;
  o.env["MMAIL"] = home;
  test::tmux_session t(std::string(multimail) + " " + home + "/down/" + name + ".qwk", o);
  ASSERT_TRUE(t.wait_for("Existing replies found")) << t.capture();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("Letters written by you")) << t.capture();
  t.send_keys({"Up", "Up", "Up"});
  t.send_keys({"Enter"});
  const auto list = t.wait_for("All in Letters written by you");
  ASSERT_TRUE(list) << t.capture();
  const std::size_t at = list->find(row.front());
  ASSERT_NE(at, std::string::npos) << *list;
  const std::size_t from = list->rfind('\n', at) + 1;
  const std::string line = list->substr(from, list->find('\n', at) - from);
  for (const std::string& text : row) EXPECT_NE(line.find(text), std::string::npos) << text << "\n" << *list;
  t.send_keys({"Enter"});
  const auto shown = t.wait_for(letter.front());
  ASSERT_TRUE(shown) << t.capture();
  for (const std::string& text : letter) EXPECT_NE(shown->find(text), std::string::npos) << text << "\n" << *shown;
}

std::string sample_packet() {
  const std::string dir = test::shared_samples_dir();
  const std::string path = dir.empty() ? "" : dir + "/vision-3-bbs/VISION3.QWK";
  return !path.empty() && fs::exists(path) ? path : "";
}

// The reader in `mail`, typing `keys`; its screen file beside the keys.
test::run_result run_kyr(const std::string& scratch, const std::string& mail, const std::string& keys) {
  test::write_text(scratch + "/keys", keys);
  test::run_options o;
  o.cwd = mail;
  o.env["DOV_KEYS"] = scratch + "/keys";
  o.env["DOV_VIDEO"] = scratch + "/screen.dov";
  return test::run(test::bin("kyr"), o);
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

  void expect_multimail_lists_reply(const std::string& typed) {
    expect_multimail_shows(dir_ / "mmail", packet_, "vision3", mail_ + "/VISION3.REP", "TestUser",
                           {"Hello world", "Alice", "General"}, {typed, "Alice wrote to All:", "A> First post!",
                                                                 "Re: Hello world"});
  }

  test::scratch_dir dir_;
  std::string packet_;
  std::string mail_;
};

TEST_F(road, KeyScriptReadsRepliesInKwilAndPacks) {
  // The area, its second letter, R with the offered subject and
  // addressee; in Kwil: to the end, two lines, Esc and Y; then back out
  // and P.
  const test::run_result r = run_kyr(dir_.path(), mail_,
                                     "Enter Down Enter \"r\" Enter Enter\n"
                                     "Ctrl-End \"Thanks, Alice.\" Enter \"See you.\" Esc \"y\"\n"
                                     "Esc Esc \"p\" Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  expect_packed();
  expect_multimail_lists_reply("Thanks, Alice.");
}

TEST_F(road, KwilLeftWithoutSavingRecordsNothing) {
  const test::run_result r = run_kyr(dir_.path(), mail_, "Enter Enter \"r\" Enter Enter Esc Esc Esc Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& name : test::list_dir(mail_)) {
    EXPECT_NE(name, "RESPONSE.KYR");
    EXPECT_NE(name, "1.MSG");
    EXPECT_NE(name, "$$ACTIVE.KYR");
  }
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

// A mail directory holding a mailbag that Pkt2Kyr made of one echomail
// letter; gives its path.
std::string fido_mail(const test::scratch_dir& dir) {
  const std::string in = dir / "in", mail = dir / "mail";
  fs::create_directories(in);
  fs::create_directories(mail);
  test::write_text(mail + "/Config.Kyr", "Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\n");
  fido::message_head h;
  h.orig_net = 200;
  h.orig_node = 100;
  h.dest_net = 200;
  h.dest_node = 207;
  h.date = "21 Dec 26  03:20:00";
  h.to = "All";
  h.from = "Jane Doe";
  h.subject = "Points and nodes";
  fido::packet_header ph;
  ph.orig = {2, 200, 207, 0};
  ph.dest = {2, 200, 207, 5};
  test::write_text(in + "/1.PKT", fido::encode_packet_header(ph) + fido::encode_message_head(h) +
                                      "AREA:FIDO.TEST\r\x01MSGID: 2:200/100 1\rHow do points work?\r" +
                                      "--- x\r * Origin: Board (2:200/100)\r" + '\0' + std::string(fido::packet_end));
  test::run_options convert;
  convert.cwd = mail;
  convert.args = {in + "/*.Pkt", "1", "0", "0", "0", "7", "65535"};
  EXPECT_EQ(test::run(test::bin("pkt2kyr"), convert).status, 0);
  return mail;
}

// A mailbag of Pkt2Kyr's: the reader shows it the same way, and P packs
// the reply through Kyr2Pkt into a packet for the uplink.
TEST(FidoRoad, ReplyToAnEchoGoesOutAsAPacket) {
  test::scratch_dir dir;
  const std::string mail = fido_mail(dir);
  ASSERT_FALSE(HasFailure());

  const test::run_result r = run_kyr(dir.path(), mail,
                                     "Enter Enter \"r\" Enter Enter Ctrl-End \"Ask your boss node.\" Esc \"y\"\n"
                                     "Esc Esc \"p\" Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::string packet;
  for (const std::string& name : test::list_dir(mail)) {
    EXPECT_NE(name, "RESPONSE.KYR");
    EXPECT_NE(name, "$$ACTIVE.KYR");
    if (name.size() == 12 && name.ends_with(".PKT")) packet = test::read_text(mail + "/" + name);
  }
  ASSERT_FALSE(packet.empty());
  EXPECT_NE(packet.find("AREA:FIDO.TEST"), std::string::npos);
  EXPECT_NE(packet.find("Re: Points and nodes"), std::string::npos);
  EXPECT_NE(packet.find("Ask your boss node."), std::string::npos);
  EXPECT_NE(packet.find("JD> How do points work?"), std::string::npos);
}

// P writes the read marks before the packer takes the mailbag: when they
// cannot be written (here the index's temporary name is taken by a
// directory), a notice says so and nothing is packed.
TEST(FidoRoad, NoPackingWhenTheReadMarksCannotBeWritten) {
  test::scratch_dir dir;
  const std::string mail = fido_mail(dir);
  ASSERT_FALSE(HasFailure());
  fs::create_directory(mail + "/.MAIL1IDX.KYR.new");
  const std::string index = test::read_text(mail + "/MAIL1IDX.KYR");
  const std::string reply = "Enter Enter \"r\" Enter Enter Ctrl-End \"Kept.\" Esc \"y\"\nEsc Esc \"p\"\n";
  // The script ends at the notice, then once more with the notice taken
  // away (a packer run afterwards would leave its packet).
  for (const std::string& then : {std::string(), std::string("Enter\n")}) {
    const test::run_result r = run_kyr(dir.path(), mail, reply + then);
    EXPECT_EQ(r.status, 124);
    if (then.empty()) {
      const auto image = read_video_file(dir / "screen.dov");
      ASSERT_TRUE(image);
      const std::string text = test::screen_text(*image);
      EXPECT_NE(text.find("the read marks are not saved"), std::string::npos) << text;
    }
    for (const std::string& name : test::list_dir(mail)) EXPECT_FALSE(name.ends_with(".PKT")) << name;
  }
  EXPECT_EQ(test::read_text(mail + "/MAIL1IDX.KYR"), index);
}

// I takes no QWK packet into a mailbag of FidoNet mail: a notice, and the
// packet and the mailbag stay as they are.
TEST(FidoRoad, FetchingAQwkPacketIsRefused) {
  test::scratch_dir dir;
  const std::string mail = fido_mail(dir);
  ASSERT_FALSE(HasFailure());
  test::write_text(mail + "/OTHER.QWK", "not a packet");
  const std::string bag = test::read_text(mail + "/BAT1MAIL.KYR");
  const test::run_result r = run_kyr(dir.path(), mail, "\"i\"\n");
  EXPECT_EQ(r.status, 124);  // the script ends at the notice
  const auto image = read_video_file(dir / "screen.dov");
  ASSERT_TRUE(image);
  const std::string text = test::screen_text(*image);
  EXPECT_NE(text.find("A FidoNet mailbag: its packets come in through Pkt2Kyr"), std::string::npos) << text;
  EXPECT_EQ(test::read_text(mail + "/OTHER.QWK"), "not a packet");
  EXPECT_EQ(test::read_text(mail + "/BAT1MAIL.KYR"), bag);
}

// A board that numbers its conferences past 255: the reply to a letter of
// conference 1001 reaches MultiMail in that conference.
TEST(ConferenceRoad, ReplyInAConferenceAbove255) {
  test::scratch_dir dir;
  const std::string mail = dir / "mail", packet_dir = dir / "packet";
  fs::create_directories(mail);
  fs::create_directories(packet_dir);
  test::qwk_packet packet;
  packet.control.serial_and_id = "1234,DOVTEST";
  packet.control.user_name = "JANE DOE";
  packet.control.message_count = "1";
  packet.control.conferences = {{0, "Main Board"}, {1001, "Far Away Echo"}};
  test::qwk_message m;
  m.to = "ALL";
  m.from = "SAM SYSOP";
  m.subject = "Greetings from afar";
  m.conference = 1001;
  m.body = test::qwk_body({"Hello from conference 1001."});
  packet.messages = {m};
  test::write_packet(packet_dir, packet);
  test::run_options zip;
  zip.cwd = packet_dir;
  zip.args = {"-q", mail + "/BOARD.QWK", "CONTROL.DAT", "MESSAGES.DAT"};
  ASSERT_EQ(test::run("/usr/bin/zip", zip).status, 0);
  const std::string board_packet = dir / "DOVTEST.QWK";
  fs::copy_file(mail + "/BOARD.QWK", board_packet);
  test::run_options o;
  o.cwd = mail;
  o.args = {"/c3", "/sBOARD.QWK"};
  o.env["DOV_VIDEO"] = dir / "screen.dov";
  ASSERT_EQ(test::run(test::bin("dov"), o).status, 0);

  const test::run_result r = run_kyr(
      dir.path(), mail, "Enter Enter \"r\" Enter Enter Ctrl-End \"Greetings back.\" Esc \"y\" Esc Esc \"p\" Esc\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(test::file_exists(mail + "/DOVTEST.REP"));
  expect_multimail_shows(dir / "mmail", board_packet, "dovtest", mail + "/DOVTEST.REP", "JANE DOE",
                         {"Greetings from afar", "SAM SYSOP", "Far Away Echo"},
                         {"Greetings back.", "SS> Hello from conference 1001."});
}

}  // namespace
}  // namespace dov
