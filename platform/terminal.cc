#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dov::terminal {
namespace {

termios original_mode{};
volatile sig_atomic_t have_original = 0;
volatile sig_atomic_t raw_now = 0;
volatile sig_atomic_t resized = 0;
std::size_t cooked_waiting = 0;  // see take_cooked_waiting

// Read by the signal handler: two buffers, switched once the new one is whole.
constexpr std::size_t exit_bytes_max = 256;
char exit_bytes[2][exit_bytes_max];
volatile sig_atomic_t exit_length[2] = {0, 0};
volatile sig_atomic_t exit_current = 0;

void on_fatal_signal(int sig) {
  const int i = exit_current;
  if (exit_length[i] > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, exit_bytes[i], static_cast<std::size_t>(exit_length[i]));
    (void)ignored;
  }
  if (have_original && raw_now) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &original_mode);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_resize(int) { resized = 1; }

// Kept ending signals: the first one, and a pipe whose byte wakes a wait
// for input even when the signal came just before it began.
volatile sig_atomic_t kept = 0;
int wake_pipe[2] = {-1, -1};
// Ctrl-C as a key (interrupt_as_key), and a SIGINT that came meanwhile.
bool interrupt_key = false;
volatile sig_atomic_t interrupted = 0;

void on_kept_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGINT && interrupt_key) interrupted = 1;
  else if (!kept) kept = sig;
  if (wake_pipe[1] >= 0) {
    ssize_t ignored = ::write(wake_pipe[1], "", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

}  // namespace

bool output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

size output_size() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_row, ws.ws_col};
}

bool take_resized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

void write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal went away; nothing sensible left to do
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void enter_raw_mode() {
  if (raw_now) return;
  termios mode{};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  original_mode = mode;
  have_original = 1;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // Ctrl-C still ends the program as Ctrl-Break did; Ctrl-Z and the quit
  // key come as keys, since suspending would leave the terminal raw.
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (interrupt_key) mode.c_cc[VINTR] = _POSIX_VDISABLE;
  // TCSANOW: keys typed while the program started stay to be read.
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return;
  raw_now = 1;
  // Those keys went through the mode found, which made a typed CR an LF.
  int waiting = 0;
  if ((original_mode.c_iflag & ICRNL) && ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0)
    cooked_waiting = static_cast<std::size_t>(waiting);
}

std::size_t take_cooked_waiting() {
  const std::size_t n = cooked_waiting;
  cooked_waiting = 0;
  return n;
}

void restore_mode() {
  if (!raw_now) return;
  // Keys typed ahead stay too, for the shell or the program started next.
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &original_mode);
  raw_now = 0;
}

void install_signal_handlers() {
  struct sigaction sa{};
  sa.sa_handler = on_fatal_signal;
  sigemptyset(&sa.sa_mask);
  // Aborts and crashes end the program too, and must not leave the terminal raw.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction old{};
    // A signal the starter set to be ignored stays ignored, and one that
    // has a handler already (a sanitizer's) keeps it.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_DFL) continue;
    ::sigaction(sig, &sa, nullptr);
  }
  struct sigaction winch{};
  winch.sa_handler = on_resize;
  winch.sa_flags = SA_RESTART;  // other reads and writes carry on; poll() still wakes
  sigemptyset(&winch.sa_mask);
  ::sigaction(SIGWINCH, &winch, nullptr);
}

void keep_ending_signals() {
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction sa{};
  sa.sa_handler = on_kept_signal;  // no SA_RESTART: a wait for the child goes on, poll() wakes
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old{};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

int kept_signal() { return kept; }

void interrupt_as_key() { interrupt_key = true; }

bool take_interrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  // The wake byte goes too, or every later wait would wake at once.
  char drain[16];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
  return true;
}

void stop_job() {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction old{};
  if (::sigaction(SIGTSTP, &dfl, &old) != 0) return;
  if (old.sa_handler != SIG_IGN) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigset_t before;
    ::sigprocmask(SIG_UNBLOCK, &only, &before);
    // The whole job stops, as the suspend key stops it: a script that
    // started us waits with us.
    ::kill(0, SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    resized = 1;  // unknown what happened to the terminal meanwhile
  }
  ::sigaction(SIGTSTP, &old, nullptr);
}

void end_by_signal(int sig) {
  restore_mode();
  ::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // a signal that could not end it
}

void set_exit_bytes(std::string_view bytes) {
  const int next = 1 - exit_current;
  const std::size_t n = bytes.size() < exit_bytes_max ? bytes.size() : exit_bytes_max;
  std::memcpy(exit_bytes[next], bytes.data(), n);
  exit_length[next] = static_cast<sig_atomic_t>(n);
  exit_current = next;
}

bool read_in(std::string& out, int timeout_ms) {
  if (kept || interrupted) return true;
  pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
  const int ready = ::poll(p, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0 || kept || interrupted) return true;
  if (p[0].revents == 0) return true;  // only the wake pipe
  char buf[256];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  out.append(buf, static_cast<std::size_t>(n));
  return true;
}

}  // namespace dov::terminal
