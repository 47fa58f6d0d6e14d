#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"

extern char** environ;

namespace dov::process {
namespace {

constexpr std::string_view exe_suffix = ".exe";

// "Qwk2Kyr.Exe" -> "Qwk2Kyr"; other names unchanged. A program asked for
// with or without ".Exe" is the file named either way.
std::string_view without_exe(std::string_view name) {
  if (name.size() > exe_suffix.size() &&
      equal_ignoring_case(name.substr(name.size() - exe_suffix.size()), exe_suffix)) {
    return name.substr(0, name.size() - exe_suffix.size());
  }
  return name;
}

bool is_executable_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The error number a DOS C library reports for a failed start.
int dos_error_of(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return dos_file_not_found;
    case ENOMEM:
    case EAGAIN:
      return dos_no_memory;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return dos_access_denied;
    case E2BIG:
      return dos_arg_list_too_big;
    case ENOEXEC:
      return dos_bad_format;
    default:
      return dos_invalid_argument;
  }
}

}  // namespace

std::vector<std::string> switch_words(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

namespace {

std::vector<char*> c_argv(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (std::string& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

// The Unix program that handles the same archive format as a DOS archiver.
struct archiver_equivalent {
  std::string_view dos_name;
  std::string_view program;
  std::string_view extra_switch;  // put before the caller's switches; "" when none
};
constexpr archiver_equivalent archiver_equivalents[] = {
    {"PKZip", "zip", ""},
    // Member names are matched without regard to case, as on DOS.
    {"PKUnZip", "unzip", "-C"},
    {"Arj", "arj", ""},
    {"LHA", "lha", ""},
    {"Zoo", "zoo", ""},
};

// Offers each directory of path_directories() in turn to `try_dir`, until
// one gives a non-empty result; "" when none does.
template <typename Try>
std::string first_in_path(Try try_dir) {
  for (const std::string& dir : path_directories()) {
    std::string found = try_dir(dir);
    if (!found.empty()) return found;
  }
  return {};
}

// The program found in PATH (exact name, as Unix does); "" when none.
std::string find_in_path(std::string_view name) {
  return first_in_path([&](const std::string& dir) {
    std::string candidate = dir + "/" + std::string(name);
    return is_executable_file(candidate) ? candidate : std::string();
  });
}

// Keeps the parent running through a Ctrl-C meant for the child: while a
// child runs on the terminal, SIGINT and SIGQUIT reach both.
class child_signals {
 public:
  child_signals() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~child_signals() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  child_signals(const child_signals&) = delete;
  child_signals& operator=(const child_signals&) = delete;

 private:
  struct sigaction old_int_{};
  struct sigaction old_quit_{};
};

// Starts `program` with `args` (argv[0] included), waits for it and fills
// `result`. The screen is handed over and taken back around the run.
// `intro` (lines ended by CR LF) is written on the terminal once it is
// back in its own mode. A
// `quiet` child gets /dev/null for its standard input, output and error
// and the screen is left as it is.
void spawn_and_wait(const std::string& program, std::vector<std::string> args, const std::string& directory,
                    child_result& result, std::string_view intro = {}, bool quiet = false,
                    screen::next_screen where = screen::next_screen::drawing) {
  std::vector<char*> argv = c_argv(args);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  if (!quiet) {
    keyboard::before_other_program();
    screen::before_exec(where);
  }
  if (!quiet && !intro.empty() && terminal::output_is_terminal()) {
    // Each line of it, and the line the program starts on, cleared to
    // its end (EL 0): what the screen showed there is no part of it.
    std::string lines;
    for (const char ch : intro) {
      if (ch == '\r') lines += "\x1b[K";
      lines.push_back(ch);
    }
    lines += "\x1b[K";
    terminal::write_out(lines);
  }
  std::fflush(nullptr);
  {
    child_signals guard;
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    if (quiet) {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    const int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
      result.started = false;
      result.dos_error = dos_error_of(err);
      result.tail_too_long = err == E2BIG;
    } else {
      int status = 0;
      pid_t waited;
      do {
        waited = ::waitpid(pid, &status, 0);
      } while (waited < 0 && errno == EINTR);
      result.started = true;
      if (waited < 0) {
        result.completion = kind_other_signal << 8;
      } else if (WIFEXITED(status)) {
        result.completion = WEXITSTATUS(status) & 0xFF;
      } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        result.completion = ((sig == SIGINT ? kind_interrupted : kind_other_signal) << 8) | (sig & 0xFF);
      }
    }
  }
  posix_spawnattr_destroy(&attr);
  if (!quiet) {
    keyboard::after_child();
    screen::resume();
  }
}

}  // namespace

std::string own_path() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string find_program(const std::string& dos_path) {
  const std::string dir = files::directory_part(dos_path);
  const std::string_view name = std::string_view(dos_path).substr(dir.size());
  if (name.empty()) return {};
  const std::string_view stem = without_exe(name);
  std::vector<std::string> names;
  if (!files::list_names(dir.empty() ? std::string(".") : dir, names)) return {};
  // An exact spelling wins; otherwise the first in byte order. Only names
  // that match are looked at (a directory is no executable file).
  std::string first_match;
  for (const std::string& n : names) {
    const bool exact = n == name || n == stem;
    if (!exact && !equal_ignoring_case(without_exe(n), stem)) continue;
    const std::string candidate = dir + n;
    if (!is_executable_file(candidate)) continue;
    if (exact) return candidate;
    if (first_match.empty()) first_match = candidate;
  }
  return first_match;
}

std::vector<std::string> path_directories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return dirs;
  std::string_view rest(path);
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') dirs.emplace_back(dir);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return dirs;
}

std::string search_path(const std::string& dos_name) {
  if (dos_name.empty()) return {};
  if (dos_name.find('/') != std::string::npos) return find_program(dos_name);
  return first_in_path([&](const std::string& dir) { return find_program(dir + "/" + dos_name); });
}

int exec_in_place(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = c_argv(all);
  keyboard::before_other_program();
  screen::before_exec();
  std::fflush(nullptr);
  ::execve(path.c_str(), argv.data(), environ);
  const int err = errno;
  keyboard::after_child();
  screen::resume();
  return dos_error_of(err);
}

namespace {

// What run_child starts for a DOS name: the program's path ("" when none),
// its argument 0 and a switch put before the caller's ("" when none).
struct child_program {
  std::string path;
  std::string arg0;
  std::string_view extra_switch;
};

child_program locate_child(const std::string& dos_name) {
  child_program child{search_path(dos_name), dos_name, {}};
  if (!child.path.empty()) return child;
  std::string_view base(dos_name);
  if (const std::size_t slash = base.rfind('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
  const std::string_view stem = without_exe(base);
  for (const archiver_equivalent& eq : archiver_equivalents) {
    if (!equal_ignoring_case(stem, eq.dos_name)) continue;
    child.path = find_in_path(eq.program);
    child.arg0 = eq.program;
    child.extra_switch = eq.extra_switch;
    break;
  }
  return child;
}

// Looks for `dos_name` as run_child does and runs it with `words` after
// its argument 0 and the equivalent's own switch.
void start_found_child(const std::string& dos_name, std::vector<std::string> words, const std::string& directory,
                       bool quiet, child_result& result) {
  const child_program child = locate_child(dos_name);
  if (child.path.empty()) {
    result.dos_error = dos_file_not_found;
    return;
  }
  if (!child.extra_switch.empty()) words.insert(words.begin(), std::string(child.extra_switch));
  words.insert(words.begin(), child.arg0);
  // The program was found from here; the child starts elsewhere.
  std::string program = child.path;
  if (!directory.empty()) program = files::absolute_path(program);
  spawn_and_wait(program, std::move(words), directory, result, {}, quiet);
}

}  // namespace

std::string find_child(const std::string& dos_name) { return locate_child(dos_name).path; }

child_result run_child(const std::string& dos_name, const std::string& tail, const std::string& directory) {
  child_result result;
  if (tail.size() > max_tail) {
    result.tail_too_long = true;
    result.dos_error = dos_arg_list_too_big;
    return result;
  }
  start_found_child(dos_name, switch_words(tail), directory, false, result);
  return result;
}

child_result run_child_on(const std::string& dos_name, const std::string& switches,
                          const std::vector<std::string>& operands, const std::string& directory) {
  child_result result;
  std::size_t length = 1 + switches.size();
  for (const std::string& operand : operands) length += 1 + operand.size();
  if (length > max_tail) {
    result.tail_too_long = true;
    result.dos_error = dos_arg_list_too_big;
    return result;
  }
  std::vector<std::string> words = switch_words(switches);
  words.insert(words.end(), operands.begin(), operands.end());
  start_found_child(dos_name, std::move(words), directory, false, result);
  return result;
}

child_result run_quiet_child(const std::string& directory, const std::string& dos_name,
                             const std::vector<std::string>& args) {
  child_result result;
  start_found_child(dos_name, args, directory, true, result);
  return result;
}

int run_shell(const std::string& command, std::string_view intro) {
  std::string shell;
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      shell = v;
      break;
    }
  }
  if (shell.empty()) shell = "/bin/sh";
  std::vector<std::string> args{shell};
  if (!command.empty()) {
    args.emplace_back("-c");
    args.push_back(command);
  }
  child_result result;
  // What the user runs shows on the terminal's normal screen.
  spawn_and_wait(shell, std::move(args), {}, result, intro, false, screen::next_screen::normal);
  if (!result.started) return -1;
  return result.completion;
}

}  // namespace dov::process
