/*
 * Carries out the start-up steps on one shared editor_run, with steps leaving in it what later
 * ones read. The screen facts come before the mode set-up, since the row choice needs the adapter
 * code; the settings reset derives the background bits that the border colour uses. Getting the
 * text buffer and loading the file report back through a bool, while the fatal-end routine reaches
 * into the same run to keep unsaved text.
 */
#include "editor/start_up.h"

#include "editor/config.h"
#include "editor/edit_window.h"
#include "editor/rescue_copy.h"
#include "editor/message_texts.h"
#include "editor/screen_mode.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace dov::kwil {
namespace {

// The three identification texts and the two 76-character banner lines.
constexpr const char* id_version = "v 2.00";
constexpr const char* id_name = "\"KWIL\"";
constexpr const char* id_title = "Kalvane Response EDitor";
constexpr const char* banner_rights =
    "Kwil 2.00, the reply editor of the Kalvane Response System. Rights reserved.";
constexpr const char* banner_support =
    "Questions and reports: through the Kalvane support board or the README file.";
// Changing either line's length stops the build here.
static_assert(std::char_traits<char>::length(banner_rights) == 76);
static_assert(std::char_traits<char>::length(banner_support) == 76);

}  // namespace

// The version parts fill the two %s; the $ codes are left for the command interpreter, where $_
// starts a new line, $p gives the current path and $g a > sign.
std::string prompt_variable() {
  return format_text("[KWIL %s%s Shell]$_Type \"EXIT\" to Resume$_$p$g",
                     {std::string(version_major), std::string(version_minor)});
}

void start_run(editor_run& run, const std::string& file_name) {
  run.file_name = file_name;
  run.set.start_seconds = static_cast<std::int32_t>(run.lib.time_of_day());
  run.set.saved_directory = files::current_directory();
  system_info::set_environment("PROMPT", prompt_variable());
}

void take_screen(editor_run& run) {
  run.set.shell_command.clear();
  run.lib.init_screen();
  // Read after init_screen and before set_up_screen, which can change rows and mode, so these hold
  // the values from the start.
  run.set.startup_rows = run.lib.screen_rows();
  run.set.startup_mode = run.lib.video_mode();
  run.set.adapter_kind = static_cast<std::uint16_t>(run.lib.adapter_code());
}

void hand_program_texts(editor_run& run) {
  run.lib.set_program_texts(id_version, id_name, id_title, banner_rights, banner_support);
  run.lib.set_file_name(run.file_name);
  run.lib.open_data_file(data_file_name);
}

void register_fatal_end(editor_run& run) {
  // Holds the run by reference, so the run must outlive the registration. The text is kept first
  // because that step sets the note for the closing report.
  run.lib.set_fatal_end([&run] {
    keep_unsaved_text(run);
    run.away.closing_report();
  });
}

void keep_unsaved_text(editor_run& run) {
  const std::optional<std::string> text = unsaved_text(run.context);
  if (!text) return;
  run.away.set_closing_note(rescue_note(run.file_name, write_rescue_copy(run.file_name, *text)));
}

void reset_settings(editor_run& run) {
  run.set.saved_directory = files::current_directory();
  run.set.mono_dim = false;
  // Keeps bits 4 to 6 of the colour byte: 0x1F would give 0x10, which set_up_screen shifts down to
  // border colour 1.
  run.set.background_bits = static_cast<std::uint8_t>(run.lib.colour(colour_slot::normal) & 0x70);
  for (std::string& m : run.set.macros) m.clear();
}

void set_up_screen(editor_run& run) {
  set_up_screen_mode(run.lib, run.set, false);
  run.lib.set_border_colour(run.set.background_bits >> 4);
  // An EGA-class screen of more than 25 rows gets the normal cursor shape
  // again. It is not hidden, as it was where the adapter drew it wrongly:
  // a terminal draws it well, and without it typing goes blind.
  const bool ega_class = run.set.adapter_kind == 9 || run.set.adapter_kind == 2;
  if (ega_class && run.lib.screen_rows() != 25) run.lib.reset_cursor_shape();
}

void install_commands(editor_run& run) {
  install_startup_commands(run.lib, run.set,
                           {run.away.about_handler(), run.away.shell_handler(), run.away.command_handler()});
}

void report_multitasker(editor_run& run) {
  const std::uint16_t version = run.lib.multitasker_version();
  run.away.set_multitasker(version);
  if (version == 0) return;
  // High byte first, then low byte: 0x0714 gives 7 and 20.
  const int window = run.lib.open_message_window(
      -1, -1, message{msg::multitasker_found, {}, {static_cast<long>(version >> 8), static_cast<long>(version & 0xFF)}});
  run.lib.wait_seconds(run.set.message_pause);
  run.lib.close_message_window(window);
}

bool allocate_text(editor_run& run) {
  run.text = make_text_buffer(run.lib, run.set.text_limit);
  if (run.text.bytes) return true;
  run.lib.error_report(msg::no_memory, 0, severity_failure, {static_cast<long>(run.set.text_limit)});
  return false;
}

bool load_file(editor_run& run) {
  std::string name = run.file_name;
  if (load_text(run.lib, run.set, name, run.text) == 0) {
    // Captures its own copy of the name, since the local one ends with this function while the
    // context keeps the check for later.
    run.context.loaded_file_gone = [name] { return files::kind_of(name) == files::entry_kind::missing; };
    return true;
  }
  // A file that is there but was not loaded (too long, unreadable) is not
  // edited: saving the empty text would put it in the file's place.
  return !files::exists(name) || files::is_directory(name);
}

}  // namespace dov::kwil
