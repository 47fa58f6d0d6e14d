// peak_rss PROGRAM ARGS...: runs the program and prints its peak resident
// memory in KB on standard error, exiting with its status.
//
// A child started straight from a large process (the benchmark) reports
// at least that process's resident memory: Linux carries the high-water
// mark of the memory an exec replaces over to the new program. Started
// from this small program instead, the figure is the program's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 127;
  const pid_t pid = ::fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return 127;
  std::fprintf(stderr, "%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
