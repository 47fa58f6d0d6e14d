// The editor's extra commands: the library's command numbers it uses, the
// key bindings it adds, the handlers installed at start-up and around the
// editing window (help line switch, cursor switch, macros, cut line, cut
// word, text import).
//
// Macros, cut line, cut word and the import put events at the front of
// the library's input queue, so the editing window receives them as if
// they had been typed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor/editing_context.h"
#include "editor/library.h"
#include "editor/settings.h"
#include "editor/text_file.h"

namespace dov::kwil {

// Library command numbers beyond the editing commands.
namespace command {
constexpr int about_box = 0x19;
constexpr int dos_shell = 0x21;
constexpr int dos_command = 0x26;
constexpr int first_macro = 0x27;     // macro k is 0x26 + k, k = 1..8
constexpr int help_line = 0x31;
constexpr int cursor_switch = 0x32;
constexpr int import_file = 0x34;
constexpr int cut_line = 0x36;
constexpr int cut_word = 0x38;
constexpr int import_next = 0x39;     // installed only while an import runs
}  // namespace command

// Put a character or a command event at the front of the input queue
// (delivered next). A text queued last character first arrives in order.
void queue_char(library& lib, std::uint8_t c);
void queue_command(library& lib, int n);

// The handlers of the excursions that start-up installs.
struct startup_handlers {
  std::function<void()> about_box;
  std::function<void()> dos_shell;
  std::function<void()> dos_command;
};

// Start-up: installs the handlers for the DOS shell, the DOS command, the
// about box and the cursor switch, and adds the editor's eleven key
// bindings.
void install_startup_commands(library& lib, settings& set, const startup_handlers& h);

// Runs the editing window on `text` with the editor's end routine (which
// saves under `file_name`), with the editing-time handlers, the help line
// and the status indicators installed around it; their state is kept in
// `ctx`. Gives edit_text's result.
int run_editor(library& lib, settings& set, editing_context& ctx, text_buffer& text,
               const std::string& file_name);

}  // namespace dov::kwil
