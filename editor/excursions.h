// Leaving the editor for a while and for good: the DOS shell, one DOS
// command, the about box, and the closing report with the time spent in
// the editor, all written through the console writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/library.h"
#include "editor/settings.h"

namespace dov::kwil {

// The version the editor's texts show ("2.0" and "0" make 2.00) and its
// release date.
constexpr const char* version_major = "2.0";
constexpr const char* version_minor = "0";
constexpr const char* release_date = "November 21, 1990";

// The longest shell command the DOS command prompt holds, and its field.
constexpr std::size_t max_shell_command = 131;
constexpr int shell_command_field = 35;

// "Elapsed time was " and the time from `start_seconds` to `now` (both
// seconds since midnight; a start after `now` means the run went past
// midnight) in words: "one hour and 5 seconds", "2 hours 3 minutes and
// one second"; nothing after "was " for no time at all.
std::string elapsed_words(long start_seconds, long now);

// The two lines an interactive shell shows before its own prompt (the
// PROMPT text's first two lines; shells here do not read it).
std::string shell_intro();

// Text of the free space figure of the about box: the directory, the
// total and free space of its file system in K below 8,000,000 bytes,
// else in M, with one decimal digit for the total, and the free part in
// percent.
message disk_message(const std::string& directory, const disk_space& space);

class excursions {
 public:
  excursions(library& lib, settings& set) : lib_(lib), set_(set) {}

  // Writes `text` at the cursor in the console colour, cell by cell: CR
  // ignored, LF to column 0 of the next row (scrolling the screen at the
  // bottom), no wrap at the right edge; the cursor after the text. With
  // "Mono Dim" a colour on black loses its intensity bit.
  void console_write(std::string_view text);

  // The command handlers; each withdraws its command while it runs.
  void dos_shell();
  void dos_command();
  void about_box();
  // The program's last output: the start-up screen size again, the
  // thanks lines and the elapsed time.
  void closing_report();

  // Routines that run the handlers, for installing.
  routine shell_handler() { return [this] { dos_shell(); }; }
  routine command_handler() { return [this] { dos_command(); }; }
  routine about_handler() { return [this] { about_box(); }; }
  routine closing_handler() { return [this] { closing_report(); }; }

  // A line the closing report adds at its end (the rescue copy's).
  void set_closing_note(std::string note) { closing_note_ = std::move(note); }

  std::uint8_t console_colour() const { return console_colour_; }
  // The multitasker version found at start-up (0 for none).
  void set_multitasker(std::uint16_t version) { multitasker_ = version; }

 private:
  struct saved_state {
    int cursor_row = 0, cursor_column = 0;
    bool cursor_shown = true;
    int rows = 25;
    screen_area screen;
  };
  saved_state leave(int command);
  // The screen mode again when it changed, the border colour, the screen
  // copy put back.
  void restore_screen(const saved_state& s);
  void come_back(const saved_state& s, int command, const routine& handler);
  void report_failure(const std::string& what, int result);

  library& lib_;
  settings& set_;
  std::uint8_t console_colour_ = 0;
  std::uint16_t multitasker_ = 0;
  std::string closing_note_;
};

}  // namespace dov::kwil
