// Video memory, its display on the terminal, the DOV_VIDEO file and the
// screen handoff to programs started in place or as children.
//
// Handoff: before another program starts, the cells go into a memfd left
// open across exec, its number in DOV_SCREEN_FD:
//   offset 0   8 bytes  "DOVHAND1"
//          8   4 bytes  process id of the writer, little-endian
//         12   2 bytes  terminal rows, little-endian
//         14   2 bytes  terminal columns, little-endian
//         16   1 byte   1 when the terminal shows exactly these cells
//         17   1 byte   1 when the terminal is on its alternate screen,
//                       entered by a program of the chain
//         18   2 bytes  zero
//         20   a DOV_VIDEO file image
// A program started in place (same process id) trusts the terminal to show
// them and only draws what it changes; a child draws everything and writes
// its last screen back for its starter.
//
// The drawing goes to the terminal's alternate screen. The first program
// of a chain enters it; one started in place takes it over and, as the
// last of the chain, leaves it as it ends, so that the shell's earlier
// output is in view again; a child leaves that to its starter. Text the
// user must still see afterwards (leave_line, and the console text of
// hold_terminal) is written on the normal screen.
#include "platform/screen.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/cp437.h"
#include "platform/little_endian.h"
#include "platform/terminal.h"
#include "platform/terminal_writer.h"
#include "platform/video_file.h"

namespace dov::screen {
namespace {

constexpr const char* handoff_variable = "DOV_SCREEN_FD";
// The screen handed to the next program, in a memory file:
//   offset 0   8 bytes  "DOVHAND1"
//          8   4 bytes  process id of the writer, little-endian
//         12   2 bytes  terminal rows, little-endian
//         14   2 bytes  terminal columns, little-endian
//         16   1 byte   the terminal shows the image (0 or 1)
//         17   1 byte   the alternate screen is in use (0 or 1)
//         18   2 bytes  zero
//         20   the image as a video file (platform/video_file.h)
constexpr char handoff_magic[8] = {'D', 'O', 'V', 'H', 'A', 'N', 'D', '1'};
constexpr std::size_t handoff_pid = 8, handoff_rows = 12, handoff_columns = 14, handoff_shown = 16,
                      handoff_alternate = 17;
constexpr std::size_t handoff_header_size = 20;

// While drawing without waiting, the terminal is brought up to date at
// most this often. Every put looks at the clock: a progress display may put
// one cell per step of long work, and that step must show. The coarse
// clock (a few ms of resolution) costs a few nanoseconds a look.
constexpr std::int64_t draw_interval_ns = 33'000'000;

std::int64_t coarse_now_ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

struct handoff {
  std::uint32_t pid = 0;
  terminal::size term;
  bool shown = false;
  bool alternate = false;
  video_image image;
};

struct state {
  video_image image;
  bool started = false;
  bool finished = false;
  bool tty = false;                  // video memory is shown on standard output
  bool raw = false;                  // we put standard input in raw mode
  terminal::size term;
  std::optional<video_image> shown;  // what the terminal shows; empty: unknown
  std::string video_path;
  std::vector<std::uint8_t> saved;   // the video file as last written
  int handoff_fd = -1;
  bool mouse = false;
  std::int64_t last_flush_ns = 0;
  int start_rows = min_rows;         // rows at init
  bool held = false;                 // the terminal keeps what another program wrote
  bool alternate = false;            // the terminal shows the alternate screen now
  bool owns_alternate = false;       // leaving it at the end is ours (no starter waits)
  bool left_for_hold = false;        // the hold went to the normal screen, the release comes back
  bool left_for_child = false;       // before_exec went to the normal screen, resume comes back
  bool console_at_line_start = true; // the console text written while held ends a line
  bool mouse_used = false;           // mouse reports were on since the terminal was last given back
  bool button_held = false;          // the last mouse report had a button down: its release is to come
  std::vector<std::string> leave_lines;
  // require_room: who needs how much, and the terminal size the line
  // "needs a larger terminal" was last written for (0x0: not shown).
  std::string room_name;
  terminal::size room{};
  terminal::size room_line_for{};
};

state& the() {
  static state s;
  return s;
}

state& ready() {
  state& s = the();
  if (!s.started) init();
  return s;
}

video_image blank_image(int rows) {
  video_image image;
  image.rows = rows;
  image.columns = columns;
  image.cells.assign(static_cast<std::size_t>(rows * columns), cell{});
  return image;
}

// `from` laid over `into`, keeping into's size.
void take_cells(video_image& into, const video_image& from) {
  for (int r = 0; r < into.rows && r < from.rows; ++r)
    for (int c = 0; c < into.columns && c < from.columns; ++c)
      into.cells[static_cast<std::size_t>(r * into.columns + c)] = from.at(r, c);
  into.cursor_row = std::clamp(from.cursor_row, 0, into.rows - 1);
  into.cursor_col = std::clamp(from.cursor_col, 0, into.columns - 1);
  into.cursor_visible = from.cursor_visible;
}

std::optional<int> number_from(const char* v, long low, long high) {
  if (!v || !*v) return std::nullopt;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < low || n > high) return std::nullopt;
  return static_cast<int>(n);
}

int choose_rows(const state& s) {
  if (const auto n = number_from(std::getenv("DOV_ROWS"), min_rows, max_rows)) return *n;
  if (s.tty && s.term.rows > 0) return std::clamp(s.term.rows, min_rows, max_rows);
  return min_rows;
}

std::optional<handoff> read_handoff(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size < handoff_header_size || size > handoff_header_size + video_header_size + 255 * 255 * 2)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(size);
  if (::pread(fd, bytes.data(), size, 0) != static_cast<ssize_t>(size)) return std::nullopt;
  if (std::memcmp(bytes.data(), handoff_magic, sizeof handoff_magic) != 0) return std::nullopt;
  handoff h;
  h.pid = little_endian::get32(bytes, handoff_pid);
  h.term = {little_endian::get16(bytes, handoff_rows), little_endian::get16(bytes, handoff_columns)};
  h.shown = bytes[handoff_shown] == 1;
  h.alternate = bytes[handoff_alternate] == 1;
  auto image = decode_video(std::vector<std::uint8_t>(bytes.begin() + handoff_header_size, bytes.end()));
  if (!image) return std::nullopt;
  h.image = std::move(*image);
  return h;
}

void write_handoff(state& s) {
  if (s.handoff_fd < 0) {
    s.handoff_fd = ::memfd_create("dov-screen", MFD_CLOEXEC);
    if (s.handoff_fd < 0) return;
  }
  std::vector<std::uint8_t> bytes(handoff_header_size, 0);
  std::copy(std::begin(handoff_magic), std::end(handoff_magic), bytes.begin());
  little_endian::put32(bytes, handoff_pid, static_cast<std::uint32_t>(::getpid()));
  little_endian::put16(bytes, handoff_rows, static_cast<std::uint16_t>(s.term.rows));
  little_endian::put16(bytes, handoff_columns, static_cast<std::uint16_t>(s.term.cols));
  const bool shown = s.tty && s.shown && s.shown->cells.size() == s.image.cells.size() &&
                     std::equal(s.shown->cells.begin(), s.shown->cells.end(), s.image.cells.begin(),
                                [](const cell& a, const cell& b) { return a.ch == b.ch && a.attr == b.attr; });
  bytes[handoff_shown] = shown ? 1 : 0;
  bytes[handoff_alternate] = s.tty && s.alternate ? 1 : 0;
  const std::vector<std::uint8_t> video = encode_video(s.image);
  bytes.insert(bytes.end(), video.begin(), video.end());
  if (::ftruncate(s.handoff_fd, 0) != 0) return;
  if (::pwrite(s.handoff_fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return;
}

// The other program must find the memfd open, and its number.
void pass_handoff(state& s) {
  if (s.handoff_fd < 0) return;
  const int flags = ::fcntl(s.handoff_fd, F_GETFD);
  if (flags >= 0) ::fcntl(s.handoff_fd, F_SETFD, flags & ~FD_CLOEXEC);
  ::setenv(handoff_variable, std::to_string(s.handoff_fd).c_str(), 1);
}

void save_video(state& s) {
  if (s.video_path.empty()) return;
  std::vector<std::uint8_t> bytes = encode_video(s.image);
  if (bytes == s.saved) return;
  if (write_video_file(s.video_path, s.image)) s.saved = std::move(bytes);
}

// What a signal handler writes on the way out. CAN first ends any sequence
// the signal cut in half; the shell's prompt then comes on the normal
// screen, or below the drawing where there is none.
void set_signal_exit_bytes(const state& s) {
  if (s.held && !s.alternate) {
    terminal::set_exit_bytes("\x18" + terminal::render_plain_exit() + "\r\n");
  } else if (s.alternate && s.owns_alternate) {
    terminal::set_exit_bytes("\x18" + terminal::render_plain_exit() + terminal::alternate_screen(false));
  } else {
    terminal::set_exit_bytes("\x18" + terminal::render_exit(s.image, s.term.rows, s.term.cols) +
                             terminal::below_drawing(s.image, s.term.rows));
  }
}

// The terminal to its normal screen (from the alternate one, when on it):
// what the shell showed before comes back.
void to_normal_screen(state& s) {
  if (!s.tty || !s.alternate) return;
  terminal::write_out(terminal::render_plain_exit() + terminal::alternate_screen(false));
  s.alternate = false;
  s.console_at_line_start = true;
  s.shown.reset();
}

void to_alternate_screen(state& s) {
  if (!s.tty || s.alternate) return;
  terminal::write_out(terminal::alternate_screen(true));
  s.alternate = true;
  s.shown.reset();  // blank now: everything is drawn again
}

// The release of a click that ended the run (or a dialog before another
// program starts), sent by the terminal before it took the mouse off, is
// read and dropped, so that neither the shell nor the next program gets
// it as typed text. The terminal's answer to a cursor report request
// comes after it; one that never answers is waited for a moment only.
// Only with a button down: what is typed ahead of the shell otherwise
// stays for it.
void drop_mouse_reports(state& s) {
  if (!s.mouse_used || !s.button_held || !s.tty || !s.raw) return;
  s.mouse_used = s.button_held = false;
  terminal::write_out(terminal::mouse_mode(false) + terminal::cursor_report_request());
  constexpr auto answer_wait = std::chrono::milliseconds(300);
  const auto until = std::chrono::steady_clock::now() + answer_wait;
  std::string got;
  while (terminal::cursor_report_end(got) == std::string::npos && terminal::kept_signal() == 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !terminal::read_in(got, static_cast<int>(left))) break;
  }
}

// The lines of leave_line, on the normal screen.
void write_leave_lines(state& s) {
  std::string out;
  for (const std::string& line : s.leave_lines) {
    for (const char ch : line) out.append(cp437::glyph_utf8(static_cast<std::uint8_t>(ch)));
    out += "\r\n";
  }
  s.leave_lines.clear();
  if (!out.empty()) terminal::write_out(out);
}

bool same_cursor(const video_image& a, const video_image& b) {
  return a.cursor_row == b.cursor_row && a.cursor_col == b.cursor_col && a.cursor_visible == b.cursor_visible;
}

void take_new_size(state& s) {
  if (!terminal::take_resized()) return;
  const terminal::size now = terminal::output_size();
  if (now.rows > 0 && now.cols > 0) s.term = now;
  s.shown.reset();
}

bool too_small(const state& s) {
  return s.tty && !s.room_name.empty() && (s.term.rows < s.room.rows || s.term.cols < s.room.cols);
}

// The one line that stands for the screen while the terminal is too small.
void draw_room_line(state& s) {
  if (s.room_line_for.rows == s.term.rows && s.room_line_for.cols == s.term.cols) return;
  s.room_line_for = s.term;
  const auto size = [](int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); };
  // SGR 0, CUP home, ED 2: the terminal's colours on a clear terminal.
  terminal::write_out("\x1b[0m\x1b[H\x1b[2J" + s.room_name + " needs " + size(s.room.cols, s.room.rows) +
                      ", the terminal is " + size(s.term.cols, s.term.rows) + ": resize it (Esc leaves)");
}

void draw(state& s) {
  take_new_size(s);
  if (too_small(s)) {
    draw_room_line(s);
    s.shown.reset();  // everything is drawn once there is room
    return;
  }
  s.room_line_for = {};
  const std::string bytes = terminal::render(s.shown ? &*s.shown : nullptr, s.image, s.term.rows, s.term.cols);
  if (bytes.empty()) return;
  terminal::write_out(bytes);
  const bool cursor_moved = !s.shown || !same_cursor(*s.shown, s.image);
  s.shown = s.image;
  if (cursor_moved) set_signal_exit_bytes(s);
}

// Raw even when keys come from a script: nothing typed is echoed over the screen.
void take_keyboard(state& s) {
  if (terminal::input_is_terminal()) {
    terminal::enter_raw_mode();
    s.raw = true;
  }
}

}  // namespace

void init() {
  state& s = the();
  if (s.started) return;
  s.started = true;
  s.tty = terminal::output_is_terminal();
  if (s.tty) {
    s.term = terminal::output_size();
    if (s.term.rows <= 0 || s.term.cols <= 0) s.term = {min_rows, columns};
  }
  s.image = blank_image(choose_rows(s));
  s.start_rows = s.image.rows;

  if (const auto fd = number_from(std::getenv(handoff_variable), 0, 1 << 20)) {
    if (auto h = read_handoff(*fd)) {
      s.handoff_fd = *fd;
      ::fcntl(*fd, F_SETFD, FD_CLOEXEC);  // open again only for our own next program
      take_cells(s.image, h->image);
      const bool same_terminal = h->term.rows == s.term.rows && h->term.cols == s.term.cols;
      const bool in_place = h->pid == static_cast<std::uint32_t>(::getpid());
      if (s.tty && h->shown && in_place && same_terminal && h->image.rows == s.image.rows &&
          h->image.columns == columns) {
        s.shown = s.image;
        s.shown->cursor_visible = true;  // the starter showed it before the exec
      }
      // The alternate screen a starter entered: taken over in place (the
      // last program of the chain leaves it); a child's starter leaves it.
      s.alternate = s.tty && h->alternate;
      s.owns_alternate = s.alternate && in_place;
    }
  }
  if (const char* v = std::getenv("DOV_VIDEO"); v && *v) {
    s.video_path = v;
    if (s.handoff_fd < 0) {
      if (auto loaded = read_video_file(s.video_path)) take_cells(s.image, *loaded);
    }
  }
  if (s.tty && !s.alternate) {
    to_alternate_screen(s);
    s.owns_alternate = true;
  }
  take_keyboard(s);
  if (s.tty || s.raw) {
    terminal::install_signal_handlers();
    if (s.tty) set_signal_exit_bytes(s);
  }
  s.last_flush_ns = coarse_now_ns();
  std::atexit(finish);
}

void reset(int rows) {
  state& s = ready();
  s.image = blank_image(std::clamp(rows, min_rows, max_rows));
}

int rows() { return ready().image.rows; }

cell get(int row, int col) {
  const state& s = ready();
  if (row < 0 || row >= s.image.rows || col < 0 || col >= columns) return cell{};
  return s.image.at(row, col);
}

void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  state& s = ready();
  if (row < 0 || row >= s.image.rows || col < 0 || col >= columns) return;
  s.image.cells[static_cast<std::size_t>(row * columns + col)] = cell{ch, attr};
  if ((s.tty || !s.video_path.empty()) && coarse_now_ns() - s.last_flush_ns >= draw_interval_ns) flush();
}

void set_cursor(int row, int col) {
  state& s = ready();
  s.image.cursor_row = row;
  s.image.cursor_col = col;
}
int cursor_row() { return ready().image.cursor_row; }
int cursor_col() { return ready().image.cursor_col; }
void show_cursor(bool visible) { ready().image.cursor_visible = visible; }
bool cursor_visible() { return ready().image.cursor_visible; }

void flush() {
  state& s = the();
  if (!s.started || s.finished) return;  // nothing drawn yet: nothing to show
  s.last_flush_ns = coarse_now_ns();
  if (s.tty && !s.held) draw(s);
  save_video(s);
}

void hold_terminal(bool held) {
  state& s = ready();
  if (s.held == held) return;
  if (held) {
    flush();
    if (s.alternate) {
      to_normal_screen(s);
      s.left_for_hold = true;
    }
  }
  s.held = held;
  if (!held) {
    s.shown.reset();  // unknown what the terminal shows now
    if (s.left_for_hold) to_alternate_screen(s);
    s.left_for_hold = false;
  }
  if (s.tty) set_signal_exit_bytes(s);
}

void write_held(std::string_view text) {
  state& s = ready();
  if (!s.tty || !s.held) return;
  std::string out;
  for (const char ch : text) {
    if (ch == '\n' || ch == '\r') out.push_back(ch);
    else out.append(cp437::glyph_utf8(static_cast<std::uint8_t>(ch)));
  }
  if (!text.empty()) s.console_at_line_start = text.back() == '\n' || text.back() == '\r';
  terminal::write_out(out);
}

void leave_line(std::string_view text) {
  state& s = ready();
  if (s.tty && !s.finished) s.leave_lines.emplace_back(text);
}

bool on_terminal() { return ready().tty; }

void mouse_buttons_held(bool held) { ready().button_held = held; }

void beep() {
  const state& s = ready();
  if (s.tty) terminal::write_out("\a");  // BEL
}

void finish() {
  state& s = the();
  if (!s.started || s.finished) return;
  flush();
  s.finished = true;
  // A child leaves its last screen for the program that started it.
  if (s.handoff_fd >= 0) write_handoff(s);
  drop_mouse_reports(s);
  // A child that went to the normal screen for its console text gives its
  // starter the alternate screen back, to draw on again.
  if (s.left_for_hold && !s.owns_alternate) {
    to_alternate_screen(s);
    s.held = s.left_for_hold = false;
  }
  if (s.tty) {
    if (s.held && !s.alternate) {
      // On the normal screen already, below the console text.
      terminal::write_out(terminal::render_plain_exit() + (s.console_at_line_start ? "" : "\r\n"));
    } else if (s.alternate && s.owns_alternate) {
      to_normal_screen(s);
    } else {
      terminal::write_out(terminal::render_exit(s.image, s.term.rows, s.term.cols));
    }
    // Only on the normal screen: a child's starter draws on over it.
    if (!s.alternate) write_leave_lines(s);
    s.leave_lines.clear();
  }
  terminal::restore_mode();
}

void finish_for_text() {
  state& s = the();
  const bool was_finished = s.finished;
  const bool drawing_stays = s.tty && !(s.alternate && s.owns_alternate) && !s.held;
  finish();
  if (drawing_stays && s.started && !was_finished)
    terminal::write_out(terminal::below_drawing(s.image, s.term.rows));
}

int display_rows() {
  const state& s = ready();
  return s.tty ? std::min(s.term.rows, max_rows) : s.start_rows;
}

bool set_rows(int n) {
  state& s = ready();
  if (n == s.image.rows) return true;
  if (n < min_rows || n > max_rows || n > display_rows()) return false;
  video_image next = blank_image(n);
  take_cells(next, s.image);
  const bool fewer = n < s.image.rows;
  s.image = std::move(next);
  s.shown.reset();  // everything is drawn again
  if (s.tty) {
    // CUP to the first row given up, ED 0: the rows below the screen are no longer ours.
    if (fewer && s.term.rows > n) terminal::write_out("\x1b[" + std::to_string(n + 1) + ";1H\x1b[J");
    set_signal_exit_bytes(s);
  }
  return true;
}

int hidden_top_rows() {
  const state& s = ready();
  return s.tty ? terminal::hidden_top_rows(s.image.rows, s.term.rows) : 0;
}

namespace {

// The terminal as the user's shell wants it, before another program runs
// on it (or the job stops).
void give_terminal_back(state& s) {
  if (s.tty) {
    if (s.alternate || !s.held) terminal::write_out(terminal::render_exit(s.image, s.term.rows, s.term.cols));
    else terminal::write_out(terminal::render_plain_exit());
  }
  // Restored before the exec, or the next program takes raw mode for the original.
  terminal::restore_mode();
}

void take_terminal_again(state& s) {
  s.shown.reset();  // the other program may have written anything there
  s.room_line_for = {};
  if (s.raw) terminal::enter_raw_mode();
  if (s.left_for_child) to_alternate_screen(s);
  s.left_for_child = false;
  if (s.tty && s.mouse) {
    terminal::write_out(terminal::mouse_mode(true));
    s.mouse_used = true;
  }
  flush();
}

}  // namespace

void before_exec(next_screen where) {
  state& s = ready();
  flush();
  drop_mouse_reports(s);
  if (where == next_screen::normal && s.alternate) {
    to_normal_screen(s);
    s.left_for_child = true;
  }
  write_handoff(s);
  pass_handoff(s);
  give_terminal_back(s);
}

void resume() {
  state& s = ready();
  if (s.handoff_fd >= 0) {
    if (auto h = read_handoff(s.handoff_fd); h && h->pid != static_cast<std::uint32_t>(::getpid()))
      take_cells(s.image, h->image);
    ::fcntl(s.handoff_fd, F_SETFD, FD_CLOEXEC);
  }
  take_terminal_again(s);
}

void suspend() {
  state& s = ready();
  if (!s.tty) return;
  flush();
  // The shell's "Stopped" line and prompt come on its own screen, or, with
  // no alternate screen to leave, below the drawing (CUP).
  const bool left = s.alternate;
  to_normal_screen(s);
  give_terminal_back(s);
  if (left) s.left_for_child = true;
  else terminal::write_out(terminal::below_drawing(s.image, s.term.rows));
  terminal::stop_job();
  take_new_size(s);
  take_terminal_again(s);
}

void require_room(const std::string& name, int rows, int cols) {
  state& s = ready();
  s.room_name = name;
  s.room = {rows, cols};
  if (name.empty() && s.room_line_for.rows != 0) s.shown.reset();  // the line gives way to the screen
  s.room_line_for = {};
}

bool lacks_room() {
  state& s = ready();
  take_new_size(s);
  return too_small(s);
}

void set_mouse_reports(bool on) {
  state& s = ready();
  if (s.mouse == on || s.finished) return;
  s.mouse = on;
  if (on) s.mouse_used = true;
  if (s.tty) terminal::write_out(terminal::mouse_mode(on));
}

}  // namespace dov::screen
