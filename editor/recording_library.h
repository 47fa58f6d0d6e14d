// A library that shows nothing on a terminal and records every call, for
// tests. It keeps a screen of cells that the drawing calls write into (so
// a test can look at what was drawn), an input queue the test fills, and
// scripted answers for questions, prompts and pick lists. Input, answers
// or prompt steps that run out throw `script_exhausted`, so a test never
// hangs. Memory can be made to run out: every allocation above
// `max_allocation` bytes fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/library.h"

namespace dov::kwil {

struct recorded_call {
  enum class kind {
    error_report, message_window, close_window, message_box, wait, mouse_off,
    question, prompt, pick_list, help_line, push_help, pop_help,
    frame_open, frame_close,
    bind_key, install_handler, withdraw_handler, handler_run, set_enabled, set_idle, idle,
    set_rows, set_text_mode, freeze, unfreeze, refresh_state, reset_windows,
    pointer_aside, pointer_back, run_command, repaint, fatal_end_set, program_texts, file_name,
    data_file, border_colour, bios_video,
  };
  kind what = kind::error_report;
  std::uint16_t number = 0;  // message number (0 for a literal text), help topic, title
  std::string text;          // literal text, prompt field, command line
  int dos_error = 0;
  int system_error = 0;      // errno of the failed call
  int severity = 0;
  std::vector<message_arg> args;
  int row = 0, column = 0;   // window place
  int handle = 0;            // window opened or closed
  unsigned seconds = 0;      // wait
  int value = 0;             // command number, rows, mode, key
  int context = 0;           // key binding context
  std::uint16_t title = 0;   // message box or prompt title
};

// Thrown when the script of input events, answers or prompt steps is used up.
struct script_exhausted {};

// One step of a scripted prompt: type `text` over the field and press
// Enter (the accept check decides), press F3 (the pick routine runs on
// the field), or press Esc.
struct prompt_step {
  enum class action { enter, pick, cancel };
  action what = action::enter;
  std::string text;
  bool keep_field = false;  // Enter on the field as it stands
};

class recording_library : public library {
 public:
  recording_library();

  void set_program_texts(std::string version, std::string name, std::string title,
                         std::string banner1, std::string banner2) override;
  void set_file_name(std::string name) override;
  void set_fatal_end(routine r) override;
  void open_data_file(std::string name) override;
  void close_data_file() override;
  void set_border_colour(int colour) override;
  int bios_video(int function, int subfunction, int value) override;

  int screen_rows() const override { return rows; }
  int video_mode() const override { return mode; }
  int adapter_code() const override { return adapter; }
  int set_text_mode(int m) override;
  int set_rows(int n) override;
  void freeze() override;
  void unfreeze() override;
  void refresh_state() override;
  void reset_windows() override;
  screen_cell cell(int row, int column) const override;
  void put_cell(int row, int column, screen_cell c) override;
  void set_cursor(int row, int column) override;
  int cursor_row() const override { return cursor_row_; }
  int cursor_column() const override { return cursor_column_; }
  void show_cursor(bool visible) override { cursor_shown_ = visible; }
  bool cursor_visible() const override { return cursor_shown_; }

  int open_window(int top, int left, int height, int width, std::string_view title) override;
  void close_window(int handle) override;
  void set_window_cursor(int handle, int row, int column) override;
  window_place window_at(int handle) const override;

  void error_report(std::uint16_t number, int dos_error, int severity,
                    std::vector<message_arg> args, int system_error) override;
  using library::error_report;
  int open_message_window(int row, int column, const message& m) override;
  void close_message_window(int handle) override;
  void message_box(const message& m, std::uint16_t title = 0) override;
  int question(const message& m) override;
  int prompt(prompt_request& req) override;
  int pick_list(const pick_request& req) override;
  void push_help(std::uint16_t topic) override;
  void pop_help() override;
  void help_line(std::uint16_t number) override;
  void wait_seconds(unsigned n) override;

  input_event next_event() override;
  void wait_any_key() override;
  bool key_waiting() override { return !input.empty(); }
  bool push_event(const input_event& e) override;
  void bind_key(int context, int key, int command) override;
  void install_handler(int command, routine r) override;
  void withdraw_handler(int command) override;
  bool has_handler(int command) const override;
  command_set enabled_commands() const override { return enabled_; }
  void set_enabled_commands(const command_set& set) override;
  routine idle_routine() const override { return idle_; }
  void set_idle_routine(routine r) override;
  void default_idle() override { ++default_idle_runs; }

  void mouse_off() override;
  bool mouse_on() const override { return mouse_; }
  void pointer_aside() override;
  void pointer_back() override;

  long time_of_day() override { return clock; }
  std::uint16_t multitasker_version() override { return multitasker; }
  std::uint64_t free_memory() override { return memory; }
  kwil::disk_space disk_space() override { return disk; }
  int run_command(const std::string& command, std::string_view intro) override;
  void console_echo(std::string_view text) override { echoed += text; }
  void beep() override { ++beeps; }
  void repaint() override;
  block allocate(std::size_t n) override;

  // The message numbers of the error reports and boxes, in order.
  std::vector<std::uint16_t> reported() const;
  // The windows opened and not closed (message windows).
  int open_windows() const { return open_windows_; }
  // Framed windows open.
  int open_frames() const { return static_cast<int>(frames_.size()); }
  // The command bound to a key in a context, -1 when none.
  int bound(int context, int key) const;
  // A screen row's characters as text.
  std::string row_text(int row) const;
  // The fatal-end routine registered (empty when none).
  const routine& fatal_end() const { return fatal_end_; }

  std::vector<recorded_call> calls;

  // Script and facts a test sets.
  std::deque<input_event> input;        // front first; push_event adds at the front
  std::deque<int> answers;              // for question()
  std::deque<prompt_step> prompt_steps; // for prompt()
  std::deque<int> picks;                // for pick_list()
  std::deque<int> command_results;      // for run_command(); empty gives 0
  long clock = 0;
  int rows = 25;
  int mode = 3;
  int adapter = adapter_mono;
  int display_rows = 25;                // set_rows succeeds up to this count
  std::uint16_t multitasker = 0;
  std::uint64_t memory = 500'000;
  kwil::disk_space disk{true, 100'000'000, 40'000'000};
  std::size_t max_allocation = std::numeric_limits<std::size_t>::max();
  int default_idle_runs = 0;
  std::string echoed;                   // console_echo's text
  int beeps = 0;
  int freeze_depth = 0;

 private:
  struct frame {
    window_place place;
    int cursor_row = 0, cursor_column = 0;
  };
  void record(recorded_call c) { calls.push_back(std::move(c)); }

  std::vector<screen_cell> cells_;
  int cursor_row_ = 0, cursor_column_ = 0;
  bool cursor_shown_ = true;
  int next_handle_ = 1;
  int open_windows_ = 0;
  std::map<int, frame> frames_;
  std::map<std::pair<int, int>, int> bindings_;
  std::map<int, routine> handlers_;
  command_set enabled_;
  routine idle_;
  routine fatal_end_;
  bool mouse_ = true;
};

}  // namespace dov::kwil
