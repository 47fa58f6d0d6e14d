// The editor's start-up, step by step, and what it leaves for the run.
#pragma once

#include <string>

#include "editor/command_keys.h"
#include "editor/editing_context.h"
#include "editor/excursions.h"
#include "editor/library.h"
#include "editor/settings.h"
#include "editor/text_file.h"

namespace dov::kwil {

// The texts of the data file the library would read; ours are compiled
// in, so its name is only handed over.
constexpr const char* data_file_name = "KYR$ALL.DTA";

namespace msg {
constexpr std::uint16_t multitasker_found = 0x80A9;  // major, minor
}  // namespace msg

// Everything one run of the editor holds.
struct editor_run {
  explicit editor_run(library& l) : lib(l), away(l, set) {}
  library& lib;
  settings set;
  excursions away;
  std::string file_name;
  text_buffer text;
  editing_context context;
};

// The PROMPT text every shell started from the editor inherits.
std::string prompt_variable();

// Steps of start-up, in their order. Start: the time of day, the current
// directory, PROMPT into the environment, the file name.
void start_run(editor_run& run, const std::string& file_name);
// The library's screen, and the rows, mode and adapter it reports.
void take_screen(editor_run& run);
// The identification texts, the banner lines and the data file.
void hand_program_texts(editor_run& run);
// The routine of the library's fatal end (a kill, a closed terminal):
// the unsaved text kept, then the closing report.
void register_fatal_end(editor_run& run);
// When the open editing window holds changes not saved, writes them into
// the rescue copy beside the file (never the file itself); the closing
// report then says where they are.
void keep_unsaved_text(editor_run& run);
// The directory again, the background bits, no "Mono Dim", empty macros.
void reset_settings(editor_run& run);
// The screen mode and the border colour.
void set_up_screen(editor_run& run);
// The DOS shell, DOS command and about box handlers and the key bindings.
void install_commands(editor_run& run);
// Message 0x80A9 for message_pause seconds when a multitasker runs.
void report_multitasker(editor_run& run);
// The text buffer of text_limit bytes; false (after message 0x8009) when
// there is no memory for it.
bool allocate_text(editor_run& run);
// The file into the text buffer. A missing file leaves it empty (a new
// text); false when the file exists but could not be loaded (too long,
// unreadable; load_text has said why), so it must not be edited and saved.
// A loaded file is watched: the save question says when it has gone.
bool load_file(editor_run& run);
// Then editing: run_editor (command_keys.h) on the run's text, context and
// file name; a save request writes the text under the file name.

}  // namespace dov::kwil
