// Kwil: the reply editor.
#include <cstdio>
#include <string>

#include "common/program_info.h"
#include "editor/usage.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"kwil", dov::kwil::usage_text, "2.00"});
  if (argc < 2) {
    std::fputs("\n\r\"KWIL\" Requires a filename to edit on the command-line\n\r", stdout);
    return 1;
  }
  const std::string file_name = argv[1];  // further arguments are ignored
  dov::screen::init();
  return file_name.empty() ? 1 : 0;
}
