// Kwil: the reply editor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/program_info.h"
#include "editor/config.h"
#include "editor/screen_library.h"
#include "editor/start_up.h"
#include "editor/usage.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  using namespace dov::kwil;
  dov::answer_help_or_version(argc, argv, {"kwil", usage_text, "2.00"});
  if (argc < 2) {
    std::fputs("\n\r\"KWIL\" Requires a filename to edit on the command-line\n\r", stdout);
    return 1;
  }
  // Checked before the screen library is constructed, so this failure still reaches plain standard
  // error; its exit code 2 differs from the 1 for a missing file name.
  if (!dov::screen::has_output()) {
    // Editing blind would save what was never seen.
    std::fputs("kwil: no terminal to edit on (standard output is not one and DOV_VIDEO is not set)\n", stderr);
    return 2;
  }
  screen_library lib;
  // Holds on to the library for the whole run; declared after it, so it is destroyed first.
  editor_run run(lib);
  start_run(run, argv[1]);  // further arguments are ignored
  take_screen(run);
  hand_program_texts(run);
  register_fatal_end(run);
  reset_settings(run);
  read_configuration(run.set, lib);
  set_up_screen(run);
  install_commands(run);
  report_multitasker(run);
  // The && keeps load_file from running without a text allocated. A failure skips the editor but
  // still reaches the closing report.
  const bool loaded = allocate_text(run) && load_file(run);
  if (loaded) run_editor(lib, run.set, run.context, run.text, run.file_name);
  run.away.closing_report();
  return loaded ? EXIT_SUCCESS : EXIT_FAILURE;
}
