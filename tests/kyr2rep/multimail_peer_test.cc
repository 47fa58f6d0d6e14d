// A real QWK reader opens a packet of the board and finds our reply packet
// in its reply directory: it must list every reply with its area,
// addressee and subject. Driven in tmux on a private socket; skipped when
// the reader or tmux is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "formats/reply_fixture.h"
#include "formats/reply_reader.h"
#include "formats/reply_record.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov {
namespace {

namespace fx = dov::fixture;
namespace fs = std::filesystem;

constexpr const char* reader = "/usr/bin/mm";
constexpr const char* tmux = "/usr/bin/tmux";

class tmux_session {
 public:
  // The server's socket lies in the scratch directory, private to the test.
  explicit tmux_session(std::string socket) : socket_(std::move(socket)) {}
  ~tmux_session() { tmux_cmd({"kill-server"}); }
  tmux_session(const tmux_session&) = delete;
  tmux_session& operator=(const tmux_session&) = delete;

  bool start(const std::string& command) {
    return tmux_cmd({"-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", command}).status == 0;
  }
  std::string screen() { return tmux_cmd({"capture-pane", "-p"}).out; }
  void keys(const std::vector<std::string>& k) {
    std::vector<std::string> args{"send-keys"};
    args.insert(args.end(), k.begin(), k.end());
    tmux_cmd(args);
  }
  // Polls the screen until it shows `text`; the last screen either way.
  bool wait_for(const std::string& text, std::string& last) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      last = screen();
      if (last.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  test::run_result tmux_cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_});
    test::run_options o;
    o.args = std::move(args);
    o.timeout_seconds = 20;
    return test::run(tmux, o);
  }
  std::string socket_;
};

// The line of the letter list that names `subject`.
std::string line_with(const std::string& screen, const std::string& subject) {
  const std::size_t at = screen.find(subject);
  if (at == std::string::npos) return {};
  const std::size_t start = screen.rfind('\n', at) + 1;
  return screen.substr(start, screen.find('\n', at) - start);
}

// A reply to the sysop in the reader's area `area`.
fx::reply_entry to_sysop(std::uint16_t number, const std::string& subject, std::uint16_t area = 1) {
  fx::reply_entry e;
  e.number = number;
  e.conference = area;
  e.to = "SAM SYSOP";
  e.subject = subject;
  return e;
}

// The board's mail packet: its conferences and a message in each of them.
test::qwk_packet board_packet(const std::vector<test::qwk_conference>& conferences) {
  test::qwk_packet packet;
  packet.control.serial_and_id = "1234,DOVTEST";
  packet.control.user_name = "JANE DOE";
  packet.control.message_count = std::to_string(conferences.size());
  packet.control.conferences = conferences;
  int number = 1;
  for (const test::qwk_conference& c : conferences) {
    test::qwk_message message;
    message.number = std::to_string(number++);
    message.to = "JANE DOE";
    message.from = "SAM SYSOP";
    message.subject = "Hi in " + c.name;
    message.conference = c.number;
    message.body = test::qwk_body({"Hello Jane"});
    packet.messages.push_back(message);
  }
  return packet;
}

// A MultiMail home with the board's mail packet in its packet directory
// and the reply packet Kyr2Rep makes from `replies` (texts 1.MSG, 2.MSG
// ... in order) in its reply directory; then MultiMail started on it in
// tmux and led to the list of the user's replies. The mailbag the replies
// answer is Qwk2Kyr's of the same packet.
class multimail_peer {
 public:
  bool available() const { return fs::exists(reader) && fs::exists(tmux); }

  // Fails the test (and returns false) when a step does not come out.
  bool open_replies(const std::vector<std::pair<fx::reply_entry, std::string>>& replies,
                    const std::vector<test::qwk_conference>& conferences = {{0, "Main Board"}, {1, "General"}}) {
    make_home("");
    if (!make_board(conferences)) return false;

    // Our reply packet for that board.
    std::vector<fx::reply_entry> entries;
    for (const auto& [entry, text] : replies) {
      entries.push_back(entry);
      test::write_text(mail_ + "/" + std::to_string(entry.number) + ".MSG", text);
    }
    test::write_text(mail_ + "/Response.Kyr", fx::response_file(entries));
    test::run_options k;
    k.cwd = mail_;
    k.args = {mail_ + "/x", "1", "0", "0", "0", "7", "65535"};
    const test::run_result packed = test::run(test::bin("kyr2rep"), k);
    EXPECT_EQ(packed.status, 0) << packed.err;
    if (packed.status != 0) return false;
    fs::copy_file(mail_ + "/DOVTEST.REP", home_ + "/up/dovtest.rep");

    EXPECT_TRUE(t_.start("env MMAIL=" + home_ + " TERM=xterm " + reader + " " + home_ + "/down/dovtest.qwk"));
    std::string screen;
    if (!wait_for("Existing replies found", screen)) return false;
    t_.keys({"Enter"});  // keep them
    if (!wait_for("Letters written by you", screen)) return false;
    t_.keys({"Up", "Up", "Up"});
    t_.keys({"Enter"});
    return wait_for("All in Letters written by you", screen);
  }

  // MultiMail writes a reply of its own in one of the board's areas through
  // an editor that writes `text`, and makes its reply packet; its path, or
  // "" (the test failed) when a step does not come out.
  std::string write_reply(const std::string& subject, const std::string& text) {
    const std::string editor = scratch_ / "editor.sh";
    test::write_text(scratch_ / "reply.txt", text);
    test::write_text(editor, "#!/bin/sh\ncat '" + scratch_ / "reply.txt" + "' > \"$1\"\n");
    fs::permissions(editor, fs::perms::owner_all);
    make_home(editor);
    if (!make_board({{0, "Main Board"}, {1, "General"}})) return {};
    EXPECT_TRUE(t_.start("env MMAIL=" + home_ + " TERM=xterm " + reader + " " + home_ + "/down/dovtest.qwk"));
    std::string screen;
    if (!wait_for("Active Areas", screen)) return {};
    t_.keys({"Down", "Down", "Down"});  // past the reply and personal areas
    t_.keys({"E"});
    if (!wait_for("Subj:", screen)) return {};
    t_.keys({subject, "Enter"});
    if (!wait_for("Make letter private?", screen)) return {};
    t_.keys({"Enter"});  // no
    // Back in the list once the editor has run; then quit, saving.
    if (!wait_for("Active Areas", screen)) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t_.keys({"q"});
    if (!wait_for("Save changes?", screen)) return {};
    t_.keys({"Enter"});
    const std::string packet = home_ + "/up/dovtest.rep";
    for (int i = 0; i < 100 && !fs::exists(packet); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(packet)) << screen;
    return fs::exists(packet) ? packet : std::string();
  }

  // The mail directory: Qwk2Kyr's mailbag and Kyr2Rep's packet.
  const std::string& mail() const { return mail_; }

  // Polls the screen until it shows `text`; fails the test when it never does.
  bool wait_for(const std::string& text, std::string& screen) {
    const bool shown = t_.wait_for(text, screen);
    EXPECT_TRUE(shown) << "never shown: " << text << "\n" << screen;
    return shown;
  }
  void keys(const std::vector<std::string>& k) { t_.keys(k); }
  std::string screen() { return t_.screen(); }

 private:
  // MultiMail's home and configuration; `editor` "" for none.
  void make_home(const std::string& editor) {
    home_ = scratch_ / "mmail";
    for (const char* d : {"down", "up", "save"}) fs::create_directories(home_ + "/" + d);
    test::write_text(home_ + "/taglines", "");
    test::write_text(home_ + "/addressbook", "");
    test::write_text(home_ + "/.mmailrc",
                     "Version: 0.52\nUserName: JANE DOE\nmmHomeDir: " + home_ + "\nTempDir: " + home_ +
                         "\nPacketDir: " + home_ + "/down\nReplyDir: " + home_ + "/up\nSaveDir: " + home_ +
                         "/save\nAddressBook: " + home_ + "/addressbook\nTaglineFile: " + home_ +
                         "/taglines\nzipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n"
                         "UseColors: No\nAutoSaveReplies: No\n" + (editor.empty() ? "" : "Editor: " + editor + "\n"));
  }

  // The board's mail packet, in MultiMail's packet directory and converted
  // by Qwk2Kyr into the mail directory.
  bool make_board(const std::vector<test::qwk_conference>& conferences) {
    const std::string packet_dir = scratch_ / "packet";
    fs::create_directories(packet_dir);
    test::write_packet(packet_dir, board_packet(conferences));
    test::run_options zip;
    zip.cwd = packet_dir;
    zip.args = {"-q", home_ + "/down/dovtest.qwk", "CONTROL.DAT", "MESSAGES.DAT"};
    EXPECT_EQ(test::run("/usr/bin/zip", zip).status, 0);
    fs::create_directories(mail_);
    test::run_options q;
    q.cwd = mail_;
    q.args = {packet_dir + "/MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"};
    const test::run_result converted = test::run(test::bin("qwk2kyr"), q);
    EXPECT_EQ(converted.status, 0) << converted.err;
    return converted.status == 0;
  }

  test::scratch_dir scratch_;
  std::string home_;
  std::string mail_ = scratch_ / "mail";
  tmux_session t_{scratch_ / "tmux.sock"};
};

TEST(MultiMailPeer, ListsEveryReplyWithAreaAddresseeAndSubject) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  fx::reply_entry first = to_sysop(1, "Thanks for the note");
  first.reference = 1;
  fx::reply_entry second;
  second.number = 2;
  second.conference = 0;
  second.flags = 1;
  second.to = "ALL";
  second.subject = "A private word";
  ASSERT_TRUE(mm.open_replies({{first, "Thanks Sam.\r\n"}, {second, "Second reply.\r\n"}}));
  std::string screen;
  ASSERT_TRUE(mm.wait_for("A private word", screen));

  const std::string one = line_with(screen, "Thanks for the note");
  EXPECT_NE(one.find("SAM SYSOP"), std::string::npos) << screen;
  EXPECT_NE(one.find("General"), std::string::npos) << screen;
  const std::string two = line_with(screen, "A private word");
  EXPECT_NE(two.find("ALL"), std::string::npos) << screen;
  EXPECT_NE(two.find("Main Board"), std::string::npos) << screen;
}

TEST(MultiMailPeer, ShowsAReplyOfMoreThan96BlocksToItsLastLine) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  // 20,000 characters: 250 numbered lines of 80, about 160 blocks. Each is
  // broken after its number, at the wrap width.
  std::string text;
  for (int i = 1; i <= 250; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "Line %03d ", i);
    text += line + std::string(69, i == 250 ? 'z' : 'a') + "\r\n";
  }
  ASSERT_EQ(text.size(), 20000u);
  ASSERT_TRUE(mm.open_replies({{to_sysop(1, "A long reply"), text}}));
  std::string screen;
  ASSERT_TRUE(mm.wait_for("A long reply", screen));
  mm.keys({"Enter"});
  ASSERT_TRUE(mm.wait_for("Line 001\n" + std::string(69, 'a'), screen));
  for (int page = 0; page < 30; ++page) mm.keys({"NPage"});
  ASSERT_TRUE(mm.wait_for("Line 250\n" + std::string(69, 'z'), screen));
  EXPECT_NE(screen.find("Line 249\n" + std::string(69, 'a')), std::string::npos) << screen;
  EXPECT_NE(screen.find("--- DOV 1.00"), std::string::npos) << screen;
}

// A board numbering its conferences as today's board software does: the
// mailbag gets an area for each, and every reply reaches the board under
// the conference of its area (not conference 0, the board's e-mail).
TEST(MultiMailPeer, RepliesInAreasOfConferencesAbove255GoToThoseConferences) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  const std::vector<test::qwk_conference> conferences = {
      {0, "E-mail"}, {1001, "General Chat"}, {1002, "Sysop Corner"}, {2001, "Files Talk"}};
  std::vector<std::pair<fx::reply_entry, std::string>> replies;
  const char* subjects[] = {"Private to the sysop", "Chat reply", "Corner reply", "Files reply"};
  for (std::uint16_t area = 0; area < 4; ++area) {
    replies.push_back({to_sysop(static_cast<std::uint16_t>(area + 1), subjects[area], area),
                        "In area " + std::to_string(area) + ".\r\n"});
  }
  ASSERT_TRUE(mm.open_replies(replies, conferences));
  EXPECT_EQ(test::read_text(mm.mail() + "/CONFS1.KYR"), "0 0\r\n1 1001\r\n2 1002\r\n3 2001\r\n");
  const std::string areas = test::read_text(mm.mail() + "/AREAS1.KYR");
  const std::string named = "||General Chat|General Chat|Sysop Corner|Sysop Corner|Files Talk|Files Talk|";
  EXPECT_EQ(areas.substr(0, named.size()), named);
  // Each message of the packet is in its conference's area.
  const std::string index = test::read_text(mm.mail() + "/MAIL1IDX.KYR");
  ASSERT_EQ(index.size(), 4u * 12);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(index[i * 12 + 2], static_cast<char>(i)) << "message " << i + 1;

  std::string screen;
  ASSERT_TRUE(mm.wait_for("Files reply", screen));
  const std::pair<const char*, const char*> placed[] = {{"Private to the sysop", "E-mail"},
                                                       {"Chat reply", "General Chat"},
                                                       {"Corner reply", "Sysop Corner"},
                                                       {"Files reply", "Files Talk"}};
  for (const auto& [subject, conference] : placed)
    EXPECT_NE(line_with(screen, subject).find(conference), std::string::npos) << subject << "\n" << screen;
}

// The header holds 25 characters of a subject; the whole one reaches the
// board on its "Subject: " line, and the board's reader shows it.
TEST(MultiMailPeer, ShowsTheWholeSubjectOfALongOne) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  const std::string subject = "Re: Modem prices and where to buy them cheaply, in the city.";
  ASSERT_EQ(subject.size(), 60u);
  ASSERT_TRUE(mm.open_replies({{to_sysop(1, subject), "Cheap ones are fine.\r\n"}}));
  std::string screen;
  // The list shows it without its "Re: ", further than 25 characters.
  ASSERT_TRUE(mm.wait_for("Modem prices and where to buy them cheaply, in", screen));
  mm.keys({"Enter"});
  ASSERT_TRUE(mm.wait_for("Cheap ones are fine.", screen));
  EXPECT_NE(screen.find(subject.substr(4)), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Subject: Re: Modem"), std::string::npos) << "the line is read as the subject\n" << screen;
}

// A paragraph is one line of the reply text: 6,000 characters of words
// w0001 to w1000 arrive with no word cut in two.
TEST(MultiMailPeer, ParagraphOf6000CharactersArrivesWithNoWordCut) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  std::string paragraph;
  for (int i = 1; i <= 1000; ++i) {
    char word[8];
    std::snprintf(word, sizeof word, "w%04d ", i);
    paragraph += word;
  }
  paragraph.pop_back();
  ASSERT_TRUE(mm.open_replies({{to_sysop(1, "One paragraph"), paragraph + "\r\n"}}));
  std::string screen;
  ASSERT_TRUE(mm.wait_for("One paragraph", screen));
  mm.keys({"Enter"});
  ASSERT_TRUE(mm.wait_for("w0001 w0002", screen));
  int seen = 0;
  for (int page = 0; page < 8 && seen < 1000; ++page) {
    std::size_t at = 0;
    for (std::size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = screen.substr(at, end - at);
      if (line.find("w0") == std::string::npos && line.find("w1000") == std::string::npos) continue;
      std::size_t w = 0;
      while ((w = line.find_first_not_of(' ', w)) != std::string::npos) {
        const std::size_t e = std::min(line.find(' ', w), line.size());
        const std::string token = line.substr(w, e - w);
        EXPECT_TRUE(token.size() == 5 && token[0] == 'w') << "a cut word: " << token << "\n" << screen;
        if (token.size() == 5 && token[0] == 'w') seen = std::max(seen, std::atoi(token.c_str() + 1));
        w = e;
      }
    }
    mm.keys({"NPage"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    screen = mm.screen();
  }
  EXPECT_EQ(seen, 1000);
}

// A reply MultiMail wrote (its lines as typed, its own tear line at the
// end) comes back through UnPost line for line, without that tear line, and
// Kyr2Rep packs it again with one tear line only.
TEST(MultiMailPeer, ItsOwnReplyPacketComesBackThroughUnPostLineForLine) {
  multimail_peer mm;
  if (!mm.available()) GTEST_SKIP() << "multimail or tmux is not installed";
  const std::string text =
      "Hello Sam,\n\nThis reply was written in another reader.\nIts lines are short,\nand each stays a line.\n";
  const std::string packet = mm.write_reply("From another reader", text);
  ASSERT_FALSE(packet.empty());

  test::run_options u;
  u.cwd = mm.mail();
  u.args = {packet, "1", "0", "0", "0", "7", "65535"};
  const test::run_result taken = test::run(test::bin("unpost"), u);
  ASSERT_EQ(taken.status, 0) << taken.err;
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(test::read_text(mm.mail() + "/1.MSG"), crlf);
  const auto records = reply::parse_responses(test::read_text(mm.mail() + "/RESPONSE.KYR"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].subject, "From another reader");

  test::run_options k;
  k.cwd = mm.mail();
  k.args = {mm.mail() + "/x", "1", "0", "0", "0", "7", "65535"};
  const test::run_result packed = test::run(test::bin("kyr2rep"), k);
  ASSERT_EQ(packed.status, 0) << packed.err;
  test::run_options unzip;
  unzip.args = {"-p", mm.mail() + "/DOVTEST.REP", "DOVTEST.MSG"};
  const std::string message_file = test::run("/usr/bin/unzip", unzip).out;
  EXPECT_EQ(message_file.find("MultiMail"), std::string::npos);
  std::size_t tears = 0;
  for (std::size_t at = 0; (at = message_file.find("\xE3---", at)) != std::string::npos; ++at) ++tears;
  EXPECT_EQ(tears, 1u);
}

}  // namespace
}  // namespace dov
