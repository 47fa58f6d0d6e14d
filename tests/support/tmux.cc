/*
 * Runs a command in a detached tmux server and reads its screen back as text. Each action is a
 * separate run of the tmux program through tmux_session::tmux, and the name in socket_ ties these
 * runs to one server. The constructor records in started_ whether the session began, and the
 * destructor kills the server only then.
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/e2e.h"

namespace dov::test {
namespace {

std::string tmux_path() {
  for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
    if (::access(p, X_OK) == 0) return p;
  return {};
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // A single quote cannot stand inside single quotes, so this closes them, adds an escaped one
    // and reopens: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

int socket_counter = 0;

}  // namespace

bool tmux_available() { return !tmux_path().empty(); }

tmux_session::tmux_session(const std::string& command, const tmux_options& options) {
  socket_ = "dov-test-" + std::to_string(::getpid()) + "-" + std::to_string(++socket_counter);
  if (!tmux_available()) return;
  std::string line;
  for (const auto& [k, v] : options.env) line += k + "=" + shell_quote(v) + " ";
  // exec replaces the shell, so the exit status tmux reports is the command's own. Of a list such
  // as "a; b" only a would run.
  line += "exec " + command;
  std::vector<std::string> args = {"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(options.columns),
                                   "-y", std::to_string(options.rows)};
  if (!options.cwd.empty()) {
    args.push_back("-c");
    args.push_back(options.cwd);
  }
  // remain-on-exit must be on before the command can end: set it in the
  // same tmux command that starts the pane.
  args.insert(args.end(), {"/bin/sh", "-c", line});
  if (options.keep_after_exit) args.insert(args.end(), {";", "set-option", "-w", "remain-on-exit", "on"});
  int status = -1;
  tmux(args, &status);
  started_ = status == 0;
}

tmux_session::~tmux_session() {
  if (started_) tmux({"kill-server"});
}

std::string tmux_session::tmux(const std::vector<std::string>& args, int* status) {
  run_options o;
  o.args = {"-L", socket_};
  o.args.insert(o.args.end(), args.begin(), args.end());
  o.timeout_seconds = 20;
  // The pane's own terminal type, whatever the test runner has.
  o.env["TERM"] = "xterm-256color";
  // The first call starts the server, whose panes inherit this environment, so the runner's own
  // settings must not leak in. Those in options.env travel in the shell line instead.
  o.unset_env = {"TMUX", "DOV_VIDEO", "DOV_KEYS", "DOV_ROWS", "DOV_SCREEN_FD"};
  const run_result r = run(tmux_path(), o);
  if (status) *status = r.status;
  return r.out;
}

std::string tmux_session::capture(bool colours) {
  std::vector<std::string> args = {"capture-pane", "-p", "-N"};
  if (colours) args.push_back("-e");
  return tmux(args);
}

std::optional<std::string> tmux_session::wait_for(const std::string& text, int timeout_ms, bool colours) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    std::string c = capture(colours);
    // Looks before checking the clock, so even a timeout of 0 gets one capture. Rows are separated
    // by newlines, so text that wraps onto the next row is not matched.
    if (c.find(text) != std::string::npos) return c;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<int> tmux_session::wait_exit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::string s = tmux({"display-message", "-p", "#{pane_dead} #{pane_dead_status}"});
    // "1 3" means the pane is dead with status 3; while the command runs, the line starts with "0
    // ".
    if (s.rfind("1 ", 0) == 0) return std::atoi(s.c_str() + 2);
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void tmux_session::send_keys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void tmux_session::send_text(const std::string& text) { tmux({"send-keys", "-l", text}); }

void tmux_session::send_bytes(const std::string& bytes) {
  std::vector<std::string> args = {"send-keys", "-H"};
  char hex[3];
  for (unsigned char b : bytes) {
    // The unsigned loop variable matters: a negative char would print as ffffffc3 and be cut to
    // "ff".
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.push_back(hex);
  }
  tmux(args);
}

tmux_session::cursor_state tmux_session::cursor() {
  const std::string s = tmux({"display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag} #{alternate_on}"});
  std::istringstream in(s);
  cursor_state c;
  int visible = 0, alternate = 0;
  in >> c.column >> c.row >> visible >> alternate;
  c.visible = visible == 1;
  c.alternate_screen = alternate == 1;
  return c;
}

std::string capture_row(const std::string& capture, int row) {
  std::size_t start = 0;
  // Skips one newline per row. In "ab\ncd\n" row 1 is "cd"; row 2 starts at the very end and row 3
  // runs out of newlines, so both give "".
  for (int r = 0; r < row; ++r) {
    start = capture.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const std::size_t end = capture.find('\n', start);
  return capture.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace dov::test
