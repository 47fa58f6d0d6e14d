/*
 * Runs a program as a child process under a controlled environment and gives back its exit status
 * and output, with helpers to prepare and inspect the files around it. run builds the environment
 * and argument arrays, spawns the child with its output directed into a scratch_dir, polls until
 * it ends or its time is up, and then reads the output back. The file helpers work on whole files,
 * and most of them leave failures for the caller's checks to notice.
 */
#include "tests/support/e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this; run copies the inherited environment from it.
extern char** environ;

namespace dov::test {

std::string bin(const std::string& name) { return std::string(DOV_BIN_DIR) + "/" + name; }
std::string source_path(const std::string& relative) { return std::string(DOV_SOURCE_DIR) + "/" + relative; }

std::string shared_samples_dir() {
  // The parent of the source directory is used, so a source tree at /a/dov looks for
  // /a/shared/samples.
  const std::filesystem::path p = std::filesystem::path(DOV_SOURCE_DIR).parent_path() / "shared" / "samples";
  return std::filesystem::is_directory(p) ? p.string() : std::string();
}

scratch_dir::scratch_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dov-test-XXXXXX").string();
  // mkdtemp creates the directory and writes the chosen name over the X's in place, so it needs a
  // writable string, and path_ is taken only afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

scratch_dir::~scratch_dir() {
  if (std::getenv("DOV_KEEP_SCRATCH")) return;
  std::error_code ec;
  // A test may have taken rights away from the directory, and without them its entries could not
  // be listed or removed. Errors go to `ec` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

namespace {

std::string slurp_fd(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A read error ends the loop just as the end of the file does, and what was read so far is
    // returned.
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace

run_result run(const std::string& program, const run_options& options) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  // The order decides who wins: the default replaces an inherited value, unset_env can remove it,
  // and options.env comes last, so a name in both lists ends up set.
  env["DOV_TICK_MS"] = "0";
  for (const auto& name : options.unset_env) env.erase(name);
  for (const auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  // posix_spawn wants an array of pointers ended by a null. The pointers lead into env_strings, so
  // they are taken only once that vector is complete, as growing it could move the strings. The
  // arguments are handled the same way.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  // argv0 changes only the name the child sees for itself; the file started is still `program`.
  std::vector<std::string> arg_strings{options.argv0.empty() ? program : options.argv0};
  arg_strings.insert(arg_strings.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  // Output goes to temporary files so a chatty child never blocks on a pipe.
  scratch_dir io;
  const std::string out_path = io / "out", err_path = io / "err";
  const int out_fd = ::open(out_path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
  const int err_fd = ::open(err_path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  // The directory changes in the child alone, so the test process keeps its own.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid = 0;
  run_result result;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno. The status stays at its initial
  // -1, which no finished child can give.
  if (rc != 0) {
    ::close(out_fd);
    ::close(err_fd);
    result.err = std::string("spawn failed: ") + std::strerror(rc);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  int status = 0;
  for (;;) {
    // WNOHANG makes this a poll, so the deadline can be checked between tries. The child is asked
    // for first, so one that has already ended is not killed for being late.
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A child killed at the deadline reports 128 + 9 = 137, unless it exited by itself just before
  // the signal.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(out_fd, 0, SEEK_SET);
  ::lseek(err_fd, 0, SEEK_SET);
  // The child wrote through duplicates of these descriptors, which share one file offset, so
  // reading gets the output only after the rewinds above.
  result.out = slurp_fd(out_fd);
  result.err = slurp_fd(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  return result;
}

namespace {

// The whole file, read in large pieces (tests read mailbags of tens of
// megabytes).
template <class Bytes>
std::optional<Bytes> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes out;
  char chunk[1 << 16];
  // The last piece is usually shorter than the buffer, which makes read() fail although bytes
  // arrived; gcount() keeps them. At the true end it is 0 and the loop stops.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
    out.insert(out.end(), chunk, chunk + in.gcount());
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) {
  return read_whole<std::vector<std::uint8_t>>(path);
}

// A missing file and an empty one give the same result; read_bytes tells them apart.
std::string read_text(const std::string& path) { return read_whole<std::string>(path).value_or(std::string()); }

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so sorting is what lets tests compare the list with
  // a fixed one.
  std::sort(names.begin(), names.end());
  return names;
}

std::string screen_row(const video_image& image, int row) { return image.row_text(row); }

std::string screen_text(const video_image& image) {
  std::string text;
  for (int row = 0; row < image.rows; ++row) text += screen_row(image, row) + "\n";
  return text;
}

bool make_special(const std::string& path, special_kind kind) {
  switch (kind) {
    case special_kind::fifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case special_kind::device:
      return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case special_kind::socket: {
      sockaddr_un addr{};
      // The path needs room for its terminating null, which the copy below includes, so a length
      // equal to the array's size is already too long.
      if (path.size() >= sizeof addr.sun_path) return false;
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      // Bound and closed: the socket's entry stays.
      const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      return ok;
    }
  }
  return false;
}

bool is_kind(const std::string& path, special_kind kind) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return false;
  switch (kind) {
    case special_kind::fifo: return S_ISFIFO(st.st_mode);
    case special_kind::socket: return S_ISSOCK(st.st_mode);
    case special_kind::device: return S_ISCHR(st.st_mode);
  }
  return false;
}

const char* kind_name(special_kind kind) {
  switch (kind) {
    case special_kind::fifo: return "FIFO";
    case special_kind::socket: return "socket";
    case special_kind::device: return "device";
  }
  return "?";
}

}  // namespace dov::test
