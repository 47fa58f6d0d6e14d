// The library drawn on the platform's video memory: what the editor sees
// of the screen, its windows and boxes, the keyboard with the editor's key
// table, the mouse, the clock and the system.
//
// Rows 0 to 2 hold the title box (the program's identification texts and
// the file being edited), the bottom row the help line; the message-centre
// row is (rows - 3) / 2. Colours: normal 0x07, frame 0x0B, highlight 0x70;
// boxes in 0x1F with a 0x1E frame, the error report in 0x4F with 0x4E.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/library.h"
#include "platform/keyboard.h"

namespace dov::kwil {

// The key table: the command a key gives in the editor when no binding
// of context 3 says otherwise; -1 for none.
int default_command(int key);

class screen_library : public library {
 public:
  screen_library();

  // Where keys come from: the platform's keyboard, or a test's own source.
  struct key_source {
    std::function<keyboard::event()> next;
    std::function<bool()> waiting;
  };
  void set_key_source(key_source source) { keys_ = std::move(source); }

  void set_program_texts(std::string version, std::string name, std::string title,
                         std::string banner1, std::string banner2) override;
  void set_file_name(std::string name) override;
  void open_data_file(std::string name) override { data_file_ = std::move(name); }
  void set_fatal_end(routine r) override { fatal_end_ = std::move(r); }

  void init_screen() override;
  int screen_rows() const override;
  int video_mode() const override { return mode_; }
  int adapter_code() const override;
  int set_text_mode(int mode) override;
  int set_rows(int rows) override;
  void freeze() override { ++frozen_; }
  void unfreeze() override {
    if (frozen_ > 0) --frozen_;
  }
  void refresh_state() override { draw_title_box(); }
  void reset_windows() override;
  screen_cell cell(int row, int column) const override;
  void put_cell(int row, int column, screen_cell c) override;
  void set_cursor(int row, int column) override;
  int cursor_row() const override;
  int cursor_column() const override;
  void show_cursor(bool visible) override;
  bool cursor_visible() const override;
  bool on_terminal() const override;
  int first_shown_row() const override;

  int open_window(int top, int left, int height, int width, std::string_view title) override;
  void close_window(int handle) override;
  void set_window_cursor(int handle, int row, int column) override;
  window_place window_at(int handle) const override;

  void error_report(std::uint16_t number, int dos_error, int severity,
                    std::vector<message_arg> args, int system_error) override;
  using library::error_report;
  int open_message_window(int row, int column, const message& m) override;
  void close_message_window(int handle) override { close_window(handle); }
  void message_box(const message& m, std::uint16_t title = 0) override;
  int question(const message& m) override;
  int prompt(prompt_request& req) override;
  int pick_list(const pick_request& req) override;
  void push_help(std::uint16_t topic) override { help_.push_back(topic); }
  void pop_help() override {
    if (!help_.empty()) help_.pop_back();
  }
  void help_line(std::uint16_t number) override;
  void wait_seconds(unsigned n) override;

  input_event next_event() override;
  void wait_any_key() override;
  bool key_waiting() override;
  bool push_event(const input_event& e) override;
  void bind_key(int context, int key, int command) override;
  void install_handler(int command, routine r) override;
  void withdraw_handler(int command) override { handlers_.erase(command); }
  bool has_handler(int command) const override { return handlers_.count(command) != 0; }
  command_set enabled_commands() const override { return enabled_; }
  void set_enabled_commands(const command_set& set) override { enabled_ = set; }
  routine idle_routine() const override { return idle_; }
  void set_idle_routine(routine r) override { idle_ = std::move(r); }

  void mouse_off() override;
  bool mouse_on() const override { return mouse_; }
  void pointer_aside() override;
  void pointer_back() override;

  long time_of_day() override;
  std::uint64_t free_memory() override;
  kwil::disk_space disk_space() override;
  int run_command(const std::string& command, std::string_view intro) override;
  void console_echo(std::string_view text) override;
  void repaint() override;
  void beep() override;
  std::uint8_t adjust_colour(std::uint8_t attr) const override;

  // The window of a handle, for tests: frame corners included.
  int open_window_count() const { return static_cast<int>(windows_.size()); }

 private:
  struct window_rec {
    int handle = 0;
    window_place place;  // interior
  };
  // A framed box of text lines (cut or wrapped to fit), centred or at a
  // frame corner; gives its handle.
  int open_text_box(int row, int column, const std::vector<std::string>& lines,
                    std::string_view title, std::uint8_t border_attr, std::uint8_t attr,
                    int extra_rows = 0, int min_width = 0);
  int open_frame(int top, int left, int height, int width, std::string_view title,
                 std::uint8_t border_attr, std::uint8_t attr);
  // The next key pressed (mouse events skipped), after the idle routine.
  int wait_key();
  void show_help();
  void draw_title_box();
  void run_idle();

  std::string version_, name_, title_, banner1_, banner2_, file_name_, data_file_;
  routine fatal_end_;
  bool started_ = false;
  int mode_ = 3;
  int frozen_ = 0;
  std::vector<window_rec> windows_;  // in the order opened
  int next_handle_ = 1;
  std::vector<std::uint16_t> help_;
  std::deque<input_event> queue_;
  std::map<std::pair<int, int>, int> bindings_;
  std::map<int, routine> handlers_;
  command_set enabled_;
  routine idle_;
  bool mouse_ = true;
  bool pointer_shown_ = true;
  bool refit_waiting_ = false;  // the terminal was resized while a box waited for a key
  key_source keys_{keyboard::next_event, keyboard::key_waiting};
};

}  // namespace dov::kwil
