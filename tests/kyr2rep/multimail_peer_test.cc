// A real QWK reader opens a packet of the board and finds our reply packet
// in its reply directory: it must list every reply with its area,
// addressee and subject. Driven in tmux on a private socket; skipped when
// the reader or tmux is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kyr2rep/reply_fixture.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov {
namespace {

namespace fx = kyr2rep::fixture;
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

TEST(MultiMailPeer, ListsEveryReplyWithAreaAddresseeAndSubject) {
  if (!fs::exists(reader) || !fs::exists(tmux)) GTEST_SKIP() << "multimail or tmux is not installed";
  test::scratch_dir scratch;
  const std::string home = scratch / "mmail";
  for (const char* d : {"down", "up", "save"}) fs::create_directories(home + "/" + d);
  test::write_text(home + "/taglines", "");
  test::write_text(home + "/addressbook", "");
  test::write_text(home + "/.mmailrc",
                   "Version: 0.52\nUserName: JANE DOE\nmmHomeDir: " + home + "\nTempDir: " + home +
                       "\nPacketDir: " + home + "/down\nReplyDir: " + home + "/up\nSaveDir: " + home +
                       "/save\nAddressBook: " + home + "/addressbook\nTaglineFile: " + home +
                       "/taglines\nzipUncompressCommand: unzip -joLq\nzipCompressCommand: zip -jkq\n"
                       "UseColors: No\nAutoSaveReplies: No\n");

  // The board's mail packet.
  const std::string packet_dir = scratch / "packet";
  fs::create_directories(packet_dir);
  test::qwk_packet packet;
  packet.control.serial_and_id = "1234,DOVTEST";
  packet.control.user_name = "JANE DOE";
  packet.control.message_count = "1";
  packet.control.conferences = {{0, "Main Board"}, {1, "General"}};
  test::qwk_message message;
  message.to = "JANE DOE";
  message.from = "SAM SYSOP";
  message.subject = "Hi";
  message.conference = 1;
  message.body = test::qwk_body({"Hello Jane"});
  packet.messages = {message};
  test::write_packet(packet_dir, packet);
  test::run_options zip;
  zip.cwd = packet_dir;
  zip.args = {"-q", home + "/down/dovtest.qwk", "CONTROL.DAT", "MESSAGES.DAT"};
  ASSERT_EQ(test::run("/usr/bin/zip", zip).status, 0);

  // Our reply packet for that board.
  const std::string mail = scratch / "mail";
  fs::create_directories(mail);
  test::write_text(mail + "/User1.Kyr", fx::user_file({}));
  test::write_text(mail + "/Bat1Mail.Kyr", fx::mailbag_file("DOVTEST", "Dov Test Board"));
  fx::reply_entry first;
  first.number = 1;
  first.reference = 1;
  first.conference = 1;
  first.to = "SAM SYSOP";
  first.subject = "Thanks for the note";
  fx::reply_entry second;
  second.number = 2;
  second.conference = 0;
  second.flags = 1;
  second.to = "ALL";
  second.subject = "A private word";
  test::write_text(mail + "/Response.Kyr", fx::response_file({first, second}));
  test::write_text(mail + "/1.MSG", "Thanks Sam.\r\n");
  test::write_text(mail + "/2.MSG", "Second reply.\r\n");
  test::run_options k;
  k.cwd = mail;
  k.args = {mail + "/x", "1", "0", "0", "0", "7", "65535"};
  ASSERT_EQ(test::run(test::bin("kyr2rep"), k).status, 0);
  fs::copy_file(mail + "/DOVTEST.REP", home + "/up/dovtest.rep");

  tmux_session t(scratch / "tmux.sock");
  ASSERT_TRUE(t.start("env MMAIL=" + home + " TERM=xterm " + reader + " " + home + "/down/dovtest.qwk"));
  std::string screen;
  ASSERT_TRUE(t.wait_for("Existing replies found", screen)) << screen;
  t.keys({"Enter"});  // keep them
  ASSERT_TRUE(t.wait_for("Letters written by you", screen)) << screen;
  t.keys({"Up", "Up", "Up"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("All in Letters written by you", screen)) << screen;
  ASSERT_TRUE(t.wait_for("A private word", screen)) << screen;

  const std::string one = line_with(screen, "Thanks for the note");
  EXPECT_NE(one.find("SAM SYSOP"), std::string::npos) << screen;
  EXPECT_NE(one.find("General"), std::string::npos) << screen;
  const std::string two = line_with(screen, "A private word");
  EXPECT_NE(two.find("ALL"), std::string::npos) << screen;
  EXPECT_NE(two.find("Main Board"), std::string::npos) << screen;
}

}  // namespace
}  // namespace dov
