// ReFlag: every message of a Kyr mailbag marked read, or every one unread.
#include <cstdlib>

#include "common/program_info.h"
#include "reflag/reflag_run.h"
#include "reflag/usage.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"reflag", dov::reflag::usage_text});
  using namespace dov::reflag;
  const run_settings s = start_up(argc, argv);
  paint_screen(s);
  lock_index_directory(s);
  std::string index = read_index(s);
  const std::size_t changed = mark_messages(s, index);
  write_index(s, index, changed);
  show_closing(s, changed);
  return EXIT_SUCCESS;
}
