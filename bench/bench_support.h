// What several benchmarks share: generated prose for the editor, and
// running a built program as a child with its time and exit status.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

namespace dov::bench {

// Words of 1 to 11 letters separated by blanks; a line feed after every
// `paragraph` characters or so (0: one paragraph).
inline std::string prose(std::size_t length, std::size_t paragraph) {
  std::string t;
  unsigned seed = 7;
  std::size_t since_break = 0;
  while (t.size() < length) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t word = 1 + (seed >> 16) % 11;
    t.append(word, static_cast<char>('a' + (seed >> 8) % 26));
    since_break += word + 1;
    if (paragraph && since_break >= paragraph) {
      t += '\n';
      since_break = 0;
    } else {
      t += ' ';
    }
  }
  t.resize(length);
  return t;
}

struct child_run {
  double seconds = 0;
  double user_seconds = 0, system_seconds = 0;  // the child's own processor time
  int status = -1;  // exit status, 128 for a signal, -1 when it did not start
};

// Runs args[0] (looked up along PATH) in `cwd` with this process's
// environment, standard input and output on /dev/null and standard error
// into `error_file`; waits for it and takes its processor times.
inline child_run run_child(const std::vector<std::string>& args, const std::string& cwd,
                           const char* error_file = "/dev/null") {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  child_run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    struct rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.user_seconds = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
    r.system_seconds = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

}  // namespace dov::bench
