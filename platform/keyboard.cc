// Keys from a DOV_KEYS script, else from standard input (the terminal in
// raw mode, or whatever stands in for it).
#include "platform/keyboard.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/key_script.h"
#include "platform/little_endian.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace dov::keyboard {
namespace {

// Exit status when the keys run out, so a scripted test never hangs.
constexpr int keys_exhausted_status = 124;
// Exit status for a script that cannot be used.
constexpr int bad_script_status = 2;

using steady = std::chrono::steady_clock;

struct state {
  bool loaded = false;
  bool scripted = false;
  std::vector<event> script;
  std::size_t next = 0;
  key_decoder decoder;
  std::string pending;              // bytes read, not yet decoded
  steady::time_point pending_since;  // when the first of them came
  bool input_ended = false;
  std::size_t cooked_left = 0;       // bytes still to come that were typed before raw mode
  std::function<void()> last_words;  // before a kept signal ends the program
  int handover_fd = -1;              // the script's place shared with a starter or a child
  bool suspend = false;              // Ctrl-Z suspends (suspend_on_ctrl_z)
  std::function<void()> leave_small; // Esc while the terminal is too small (need_room)
  bool report_rows = false;          // report_shown_rows
  int hidden_rows = 0;               // screen::hidden_top_rows() as last reported
};

// The hand-over memfd, its number in DOV_KEYS_FD:
//   offset 0  8 bytes  "DOVKEYS1"
//          8  4 bytes  events in the script, little-endian
//         12  4 bytes  the next event to take, little-endian
constexpr const char* handover_variable = "DOV_KEYS_FD";
constexpr char handover_magic[8] = {'D', 'O', 'V', 'K', 'E', 'Y', 'S', '1'};
constexpr std::size_t handover_count = 8, handover_next = 12;
constexpr std::size_t handover_size = 16;

void write_place(const state& s) {
  if (s.handover_fd < 0) return;
  std::array<unsigned char, handover_size> b{};
  std::copy(std::begin(handover_magic), std::end(handover_magic), b.begin());
  little_endian::put32(b, handover_count, static_cast<std::uint32_t>(s.script.size()));
  little_endian::put32(b, handover_next, static_cast<std::uint32_t>(s.next));
  // A place that cannot be written leaves the starter where it was: it
  // then types the child's keys again, which a test sees at once.
  [[maybe_unused]] const ssize_t n = ::pwrite(s.handover_fd, b.data(), b.size(), 0);
}

// The place a starter or a child left, when the memfd holds this script's.
void read_place(state& s) {
  if (s.handover_fd < 0) return;
  std::array<unsigned char, handover_size> b{};
  if (::pread(s.handover_fd, b.data(), b.size(), 0) != static_cast<ssize_t>(b.size())) return;
  if (!std::equal(std::begin(handover_magic), std::end(handover_magic), b.begin())) return;
  if (little_endian::get32(b, handover_count) != s.script.size()) return;
  s.next = std::min<std::size_t>(little_endian::get32(b, handover_next), s.script.size());
}

// A script handed over by the program that started this one.
void take_handover(state& s) {
  const char* fd_text = std::getenv(handover_variable);
  if (!fd_text || !*fd_text) return;
  char* end = nullptr;
  const long fd = std::strtol(fd_text, &end, 10);
  if (*end != '\0' || fd < 0 || fd > 65535 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) return;
  s.handover_fd = static_cast<int>(fd);
  ::fcntl(s.handover_fd, F_SETFD, FD_CLOEXEC);
  read_place(s);
}

state& the() {
  static state s;
  return s;
}

void run_last_words(state& s) {
  if (!s.last_words) return;
  const std::function<void()> words = std::move(s.last_words);
  s.last_words = nullptr;
  words();
}

[[noreturn]] void stop(int status, const std::string& message) {
  screen::finish_for_text();
  std::fputs(message.c_str(), stderr);
  std::fputc('\n', stderr);
  std::exit(status);
}

// A kept ending signal ends the program here, where the program's own
// closing words can run.
void end_if_signalled(state& s) {
  const int sig = terminal::kept_signal();
  if (sig == 0) return;
  run_last_words(s);
  screen::finish();
  terminal::end_by_signal(sig);
}

state& ready() {
  state& s = the();
  if (s.loaded) return s;
  s.loaded = true;
  const char* path = std::getenv("DOV_KEYS");
  if (!path || !*path) return s;
  s.scripted = true;
  std::ifstream in(path, std::ios::binary);
  if (!in) stop(bad_script_status, std::string("DOV_KEYS: cannot read ") + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  script_parse parsed = parse_key_script(text);
  if (!parsed.error.empty())
    stop(bad_script_status,
         std::string("DOV_KEYS: ") + path + " line " + std::to_string(parsed.error_line) + ": " + parsed.error);
  s.script = std::move(parsed.events);
  take_handover(s);
  return s;
}

void read_more(state& s, int timeout_ms) {
  const bool was_empty = s.pending.empty();
  const std::size_t before = s.pending.size();
  if (!terminal::read_in(s.pending, timeout_ms)) s.input_ended = true;
  // Keys typed before raw mode: their Enter is CR again.
  s.cooked_left += terminal::take_cooked_waiting();
  for (std::size_t i = before; i < s.pending.size() && s.cooked_left > 0; ++i, --s.cooked_left)
    if (s.pending[i] == '\n') s.pending[i] = '\r';
  if (was_empty && !s.pending.empty()) s.pending_since = steady::now();
}

// The next event among the bytes read so far, if there is one yet.
std::optional<event> take_pending(state& s) {
  while (!s.pending.empty()) {
    const bool waited = s.input_ended || steady::now() - s.pending_since >= std::chrono::milliseconds(escape_wait_ms);
    const decoded d = s.decoder.decode(s.pending, waited);
    if (d.what == decoded::result::incomplete) return std::nullopt;
    s.pending.erase(0, d.used);
    if (!s.pending.empty()) s.pending_since = steady::now();
    if (d.what == decoded::result::event) return d.ev;
  }
  return std::nullopt;
}

// While the terminal is too small: the line stands, keys wait for a
// resize; Esc or Ctrl-C leaves.
void wait_for_room(state& s) {
  while (screen::lacks_room()) {
    screen::flush();
    end_if_signalled(s);
    bool leave = terminal::take_interrupt();
    if (auto e = take_pending(s)) {
      if (e->kind == event_kind::key && (e->key == key_esc || e->key == key_ctrl_c)) leave = true;
      else if (!leave) continue;  // other keys are dropped
    }
    if (leave) {
      screen::require_room("", 0, 0);  // the program's last screen is drawn as it fits
      s.leave_small();
      continue;
    }
    if (s.input_ended) {
      run_last_words(s);
      stop(keys_exhausted_status, "keyboard input ended");
    }
    read_more(s, s.pending.empty() ? -1 : escape_wait_ms);
  }
}

}  // namespace

int alt_letter(char letter) {
  static const char row[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  const char lower = static_cast<char>(letter | 0x20);
  if (lower < 'a' || lower > 'z') return 0;
  for (int i = 0; i < static_cast<int>(sizeof row); ++i)
    if (row[i] == lower) return -(0x10 + i);
  return 0;
}

event next_event() {
  screen::flush();
  state& s = ready();
  end_if_signalled(s);
  if (s.scripted) {
    for (;;) {
      if (s.next >= s.script.size()) stop(keys_exhausted_status, "key script exhausted");
      const event e = s.script[s.next++];
      write_place(s);
      if (!(s.suspend && e.kind == event_kind::key && e.key == key_ctrl_z)) return e;
    }
  }
  for (;;) {
    end_if_signalled(s);
    if (s.leave_small && screen::lacks_room()) {
      wait_for_room(s);
      screen::flush();  // the whole screen, now that it fits
    }
    if (terminal::take_interrupt()) {
      event e;
      e.key = key_ctrl_c;
      return e;
    }
    if (s.report_rows && screen::hidden_top_rows() != s.hidden_rows) {
      s.hidden_rows = screen::hidden_top_rows();
      event e;
      e.key = key_shown_rows_changed;
      return e;
    }
    if (auto e = take_pending(s)) {
      if (s.suspend && e->kind == event_kind::key && e->key == key_ctrl_z) {
        screen::suspend();
        continue;
      }
      // The terminal may show only the screen's bottom rows.
      if (e->kind == event_kind::mouse) {
        e->row += screen::hidden_top_rows();
        screen::mouse_buttons_held(e->buttons != 0);
      }
      return *e;
    }
    if (s.input_ended) {
      run_last_words(s);
      stop(keys_exhausted_status, "keyboard input ended");
    }
    // Part of a sequence waits only a moment for its rest.
    read_more(s, s.pending.empty() ? -1 : escape_wait_ms);
    screen::flush();  // a resize may have asked for a new paint
  }
}

int read_key() {
  for (;;) {
    const event e = next_event();
    if (e.kind == event_kind::key) return e.key;
  }
}

bool key_waiting() {
  screen::flush();
  state& s = ready();
  if (s.scripted) return s.next < s.script.size();
  if (s.input_ended) return !s.pending.empty();
  read_more(s, 0);
  if (s.pending.empty()) return false;
  const bool waited = s.input_ended || steady::now() - s.pending_since >= std::chrono::milliseconds(escape_wait_ms);
  key_decoder probe = s.decoder;  // looking must not change the mouse state
  std::string_view rest = s.pending;
  while (!rest.empty()) {
    const decoded d = probe.decode(rest, waited);
    if (d.what == decoded::result::incomplete) return false;
    if (d.what == decoded::result::event) return true;
    rest.remove_prefix(d.used);
  }
  return false;
}

void want_mouse(bool on) { screen::set_mouse_reports(on); }

void before_other_program() {
  state& s = ready();
  if (!s.scripted) return;
  if (s.handover_fd < 0) s.handover_fd = ::memfd_create("dov-keys", MFD_CLOEXEC);
  if (s.handover_fd < 0) return;
  write_place(s);
  ::fcntl(s.handover_fd, F_SETFD, 0);
  ::setenv(handover_variable, std::to_string(s.handover_fd).c_str(), 1);
}

void after_child() {
  state& s = the();
  if (!s.scripted || s.handover_fd < 0) return;
  read_place(s);
  ::fcntl(s.handover_fd, F_SETFD, FD_CLOEXEC);
}

void end_by_signal_at_key_wait(std::function<void()> last_words) {
  the().last_words = std::move(last_words);
  terminal::keep_ending_signals();
}

void interrupt_as_key() { terminal::interrupt_as_key(); }

void suspend_on_ctrl_z() { the().suspend = true; }

void report_shown_rows() {
  state& s = the();
  s.report_rows = true;
  s.hidden_rows = screen::hidden_top_rows();
}

void need_room(const std::string& name, int rows, int cols, std::function<void()> leave) {
  the().leave_small = std::move(leave);
  screen::require_room(name, rows, cols);
}

}  // namespace dov::keyboard
