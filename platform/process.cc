// Placeholder until the process layer lands.
#include "platform/process.h"

#include <unistd.h>

#include <climits>

namespace dov::process {

std::string own_path() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}
std::string find_program(const std::string&) { return {}; }
std::string search_path(const std::string&) { return {}; }
int exec_in_place(const std::string&, const std::vector<std::string>&) { return dos_file_not_found; }
child_result run_child(const std::string&, const std::string&) { return {}; }
int run_command_line(const std::string&) { return 1; }
int run_shell(const std::string&) { return 1; }

}  // namespace dov::process
