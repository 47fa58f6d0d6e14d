// The whole road in a real terminal: dov in tmux at 80x25, in a scratch
// copy of the sample packet, keys for conversion 3 and the sample's
// MESSAGES.DAT, node 1, no append, no mark-read; qwk2kyr runs in its place
// and writes the mailbag.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e.h"

namespace dov {
namespace {
namespace fs = std::filesystem;

// Drives the built dov program inside a private tmux server and checks both what the pane shows
// and what is left on disk. A missing tmux or sample packet skips the test. Every tmux command
// goes through run(), and keys(), capture() and wait_for() are built on it. The test waits for
// each dialog's prompt before it sends that dialog's keys, then follows the conversion through the
// pane text, the exit status written to a file, and the mailbag files.
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the whole
    // string again and the loop would not end.
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    // An empty PATH entry means the current directory: "/usr/bin::/bin" tries /usr/bin, then ".",
    // then /bin.
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    // With an error code, a directory that cannot be examined counts as no match instead of
    // throwing.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return "";
}

// One private tmux server, ended with the object.
class tmux_session {
 public:
  tmux_session(std::string tmux, std::string socket) : tmux_(std::move(tmux)), socket_(std::move(socket)) {}
  // Also runs when a failed ASSERT leaves the test early, so the shell's long sleep does not keep
  // the server alive.
  ~tmux_session() { run({"kill-server"}); }

  test::run_result run(const std::vector<std::string>& args) const {
    test::run_options o;
    // -L names a separate server socket, and /dev/null as the configuration keeps the user's own
    // tmux settings out.
    o.args = {"-L", socket_, "-f", "/dev/null"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    // The server passes its environment on to the pane, so values inherited from the test's caller
    // are removed here.
    o.unset_env = {"TMUX", "DOV_VIDEO", "DOV_KEYS", "DOV_ROWS", "DOV_TICK_MS"};
    o.timeout_seconds = 20;
    return test::run(tmux_, o);
  }
  std::string capture() const { return run({"capture-pane", "-p", "-t", "dov"}).out; }
  void keys(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"send-keys", "-t", "dov"};
    args.insert(args.end(), keys.begin(), keys.end());
    run(args);
  }
  // Polls the screen until `text` shows; false after `seconds`.
  bool wait_for(const std::string& text, int seconds = 20) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string tmux_, socket_;
};

bool exists_ignoring_case(const std::string& dir, const std::string& name) {
  for (const std::string& entry : test::list_dir(dir)) {
    // Equal lengths are what make indexing entry with name's positions valid below.
    if (entry.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(entry[i])) != std::toupper(static_cast<unsigned char>(name[i])))
        same = false;
    if (same) return true;
  }
  return false;
}

TEST(DovTerminal, QwkPacketRoadFromTheMenuToTheMailbag) {
  const std::string tmux = find_on_path("tmux");
  if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
  const fs::path sample = test::source_path("examples/sample-packet");
  if (!fs::is_directory(sample) || !fs::exists(sample / "MESSAGES.DAT")) GTEST_SKIP() << "no sample packet";

  // Declared before tmux_run and so destroyed after it: the server is ended while the directory
  // object still exists.
  test::scratch_dir work;
  for (const fs::directory_entry& e : fs::directory_iterator(sample))
    if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(work.path()) / e.path().filename());
  const std::string status_file = work / "status.txt";
  // The shell records dov's exit status once dov returns, then sleeps: tmux would close the pane
  // when its command ended, and the final screen could not be captured.
  const std::string command = "cd '" + work.path() + "' && '" + test::bin("dov") + "'; echo $? > '" + status_file +
                              "'; sleep 600";

  tmux_session tmux_run(tmux, "dov-frontend-" + fs::path(work.path()).filename().string());
  ASSERT_EQ(tmux_run.run({"new-session", "-d", "-s", "dov", "-x", "80", "-y", "25", "sh", "-c", command}).status, 0);

  ASSERT_TRUE(tmux_run.wait_for("Select Conversion Type (Esc = Quit)")) << tmux_run.capture();
  const std::string first = tmux_run.capture();
  EXPECT_NE(first.find("Kalvane Conversion System  v 1.00"), std::string::npos) << first;
  EXPECT_NE(first.find("3  QWK Mailbag       ->  KYR Mailbag"), std::string::npos) << first;
  tmux_run.keys({"3", "Enter"});
  ASSERT_TRUE(tmux_run.wait_for("Select Source File/Dir (Esc = Quit)")) << tmux_run.capture();
  ASSERT_TRUE(tmux_run.wait_for("MESSAGES.DAT")) << tmux_run.capture();
  // tmux sends "M" as a plain character, while "Enter" is a key name.
  tmux_run.keys({"M", "Enter"});
  ASSERT_TRUE(tmux_run.wait_for("Select Node/Line Number (Esc = Quit)")) << tmux_run.capture();
  tmux_run.keys({"Enter"});
  ASSERT_TRUE(tmux_run.wait_for("Append To Existing File? (Esc = Quit)")) << tmux_run.capture();
  EXPECT_NE(tmux_run.capture().find("Don't Append"), std::string::npos);
  tmux_run.keys({"Enter"});
  ASSERT_TRUE(tmux_run.wait_for("Mark all messages Read? (Esc = Quit)")) << tmux_run.capture();
  tmux_run.keys({"Enter"});

  // Qwk2Kyr takes the screen over: its closing screen, then the exit.
  EXPECT_TRUE(tmux_run.wait_for("messages converted", 60)) << tmux_run.capture();
  // The closing text can show before the program has exited, so the status file gets a wait of its
  // own.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(status_file) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(status_file)) << tmux_run.capture();
  EXPECT_EQ(test::read_text(status_file), "0\n") << tmux_run.capture();
  // The converter, the last program, gives the normal screen back with
  // its closing lines on it.
  EXPECT_EQ(tmux_run.run({"display", "-p", "-t", "dov", "#{alternate_on}"}).out, "0\n");
  EXPECT_NE(tmux_run.capture().find("messages converted"), std::string::npos) << tmux_run.capture();
  for (const char* name : {"User1.Kyr", "Areas1.Kyr", "Bat1Mail.Kyr", "Mail1Idx.Kyr", "Summary1.Kyr"})
    EXPECT_TRUE(exists_ignoring_case(work.path(), name)) << name;
}

}  // namespace
}  // namespace dov
