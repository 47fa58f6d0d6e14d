// Esc2Txt: an ANSI screen file becomes plain text.
#include <cstdlib>

#include "common/program_info.h"
#include "esc2txt/esc2txt_run.h"
#include "esc2txt/usage.h"

// Runs the stages in a fixed order: the directory is locked and recovered before the output is
// written, and the line count passes from convert_source() to show_closing().
int main(int argc, char** argv) {
  dov::answer_help_or_version(argc, argv, {"esc2txt", dov::esc2txt::usage_text});
  using namespace dov::esc2txt;
  const run_settings s = start_up(argc, argv);
  paint_screen(s);
  lock_current_directory();
  unsigned lines = 0;
  const std::string text = convert_source(s, lines);
  write_output(s, text);
  show_closing(s, lines);
  return EXIT_SUCCESS;
}
