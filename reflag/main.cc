// ReFlag: every message of a Kyr mailbag marked read, or every one unread.
#include <cstdlib>

#include "reflag/reflag_run.h"

int main(int argc, char** argv) {
  using namespace dov::reflag;
  const run_settings s = start_up(argc, argv);
  paint_screen(s);
  std::string index = read_index(s);
  const std::size_t changed = mark_messages(s, index);
  write_index(s, index, changed);
  show_closing(s, changed);
  return EXIT_SUCCESS;
}
