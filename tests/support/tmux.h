// Real-terminal tests: a command run in tmux on a private server, its
// screen read back with capture-pane.
//
//   if (!dov::test::tmux_available()) GTEST_SKIP() << "no tmux";
//   dov::test::tmux_session t(dov::test::bin("qwk2kyr"), {.rows = 25});
//   auto screen = t.wait_for("Usage");     // polls; nullopt on timeout
//   EXPECT_EQ(t.row(screen_text, 12), ...);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dov::test {

bool tmux_available();

struct tmux_options {
  int columns = 80;
  int rows = 25;
  std::string cwd;                          // default: the test's own
  std::map<std::string, std::string> env;   // set for the command
  // Keep the pane (and its last screen) after the command ends.
  bool keep_after_exit = true;
};

class tmux_session {
 public:
  // Starts `command` (a shell command line, run by /bin/sh) in a new tmux
  // server on a socket of its own, detached, at the given size.
  explicit tmux_session(const std::string& command, const tmux_options& options = {});
  ~tmux_session();  // ends this server only
  tmux_session(const tmux_session&) = delete;
  tmux_session& operator=(const tmux_session&) = delete;

  bool started() const { return started_; }

  // The pane's text, one line per row, trailing blanks kept; with
  // `colours` the SGR codes tmux reports are kept in it.
  std::string capture(bool colours = false);
  // Polls the capture until it holds `text`; the capture, or nothing
  // after `timeout_ms`.
  std::optional<std::string> wait_for(const std::string& text, int timeout_ms = 10000, bool colours = false);
  // Polls until the command has ended (the pane is dead); its exit status,
  // or nothing after `timeout_ms`. Needs keep_after_exit.
  std::optional<int> wait_exit(int timeout_ms = 10000);

  // send-keys with tmux key names ("Enter", "F5", "C-c") or literal text.
  void send_keys(const std::vector<std::string>& keys);
  void send_text(const std::string& text);  // send-keys -l
  // Raw bytes straight to the program (send-keys -H).
  void send_bytes(const std::string& bytes);

  struct cursor_state {
    int column = -1;
    int row = -1;
    bool visible = false;
    bool alternate_screen = false;
  };
  cursor_state cursor();

  // Runs tmux with this server's socket and the given arguments; its
  // standard output.
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr);

 private:
  std::string socket_;
  bool started_ = false;
};

// Row `row` (0-based) of a capture ("" when there is no such row).
std::string capture_row(const std::string& capture, int row);

}  // namespace dov::test
