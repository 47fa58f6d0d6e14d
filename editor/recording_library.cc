/*
 * Plays the library's part without a terminal: screen calls change an array of cells and a few
 * plain fields, and the calls a test may ask about are appended to `calls` in the order made.
 * Answers come from queues the test fills beforehand; questions, prompts, pick lists and input
 * waits take entries from the front and throw when nothing is left. Questions, prompts and pick
 * lists are recorded before their queue is read, so the attempt is seen even when the script has
 * run out. Framed windows and message windows draw handles from one counter, but only the framed
 * ones have a place that can be looked up.
 */
#include "editor/recording_library.h"

#include <algorithm>
#include <utility>

namespace dov::kwil {

namespace {
constexpr int cols = 80;
// The cell store has this many rows from the start, so a change of row count never moves or loses
// cells; `rows` must not go above it.
constexpr int max_rows = 66;
}  // namespace

recording_library::recording_library() : cells_(static_cast<std::size_t>(max_rows * cols)) {
  enabled_.set();
}

void recording_library::set_program_texts(std::string version, std::string name, std::string title,
                                          std::string banner1, std::string banner2) {
  recorded_call c;
  c.what = recorded_call::kind::program_texts;
  // The three texts become one, so "1.0", "Kwil" and "Editor" are recorded as "1.0|Kwil|Editor";
  // the banners stay apart as arguments.
  c.text = version + "|" + name + "|" + title;
  c.args = {std::move(banner1), std::move(banner2)};
  record(std::move(c));
}

void recording_library::set_file_name(std::string name) {
  recorded_call c;
  c.what = recorded_call::kind::file_name;
  c.text = std::move(name);
  record(std::move(c));
}

void recording_library::set_fatal_end(routine r) {
  fatal_end_ = std::move(r);
  recorded_call c;
  c.what = recorded_call::kind::fatal_end_set;
  record(std::move(c));
}

void recording_library::open_data_file(std::string name) {
  recorded_call c;
  c.what = recorded_call::kind::data_file;
  c.text = std::move(name);
  c.value = 1;
  record(std::move(c));
}

void recording_library::close_data_file() {
  recorded_call c;
  c.what = recorded_call::kind::data_file;
  record(std::move(c));
}

void recording_library::set_border_colour(int colour) {
  recorded_call c;
  c.what = recorded_call::kind::border_colour;
  c.value = colour;
  record(std::move(c));
}

int recording_library::bios_video(int function, int subfunction, int value) {
  recorded_call c;
  c.what = recorded_call::kind::bios_video;
  c.value = value;
  c.args = {static_cast<long>(function), static_cast<long>(subfunction)};
  record(std::move(c));
  return 0;
}

int recording_library::set_text_mode(int m) {
  recorded_call c;
  c.what = recorded_call::kind::set_text_mode;
  c.value = m;
  record(std::move(c));
  mode = m;
  rows = 25;
  return 0;
}

int recording_library::set_rows(int n) {
  recorded_call c;
  c.what = recorded_call::kind::set_rows;
  c.value = n;
  record(std::move(c));
  // A refused request is already recorded by now. With display_rows at 50, 43 is taken while 24
  // and 51 give -1; a display_rows of 100 still stops at 66.
  if (n < 25 || n > std::min(display_rows, max_rows)) return -1;
  rows = n;
  return 0;
}

void recording_library::freeze() {
  ++freeze_depth;
  record({recorded_call::kind::freeze});
}

void recording_library::unfreeze() {
  --freeze_depth;
  record({recorded_call::kind::unfreeze});
}

void recording_library::refresh_state() { record({recorded_call::kind::refresh_state}); }

void recording_library::reset_windows() {
  // next_handle_ runs on, so a handle from before the reset never finds a later window; the count
  // of message windows is left as it is.
  frames_.clear();
  record({recorded_call::kind::reset_windows});
}

void recording_library::put_cell(int row, int column, screen_cell c) {
  // Checked against the rows now in use, not the rows in store: after a shrink, the lower cells
  // keep their contents but are out of reach.
  if (row < 0 || row >= rows || column < 0 || column >= cols) return;
  cells_[static_cast<std::size_t>(row * cols + column)] = c;
}

screen_cell recording_library::cell(int row, int column) const {
  if (row < 0 || row >= rows || column < 0 || column >= cols) return {};
  return cells_[static_cast<std::size_t>(row * cols + column)];
}

void recording_library::set_cursor(int row, int column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

int recording_library::open_window(int top, int left, int height, int width, std::string_view title) {
  recorded_call c;
  c.what = recorded_call::kind::frame_open;
  c.row = top;
  c.column = left;
  c.text = std::string(title);
  const window_place p = place_window(rows, reserved_rows(), top, left, height, width, title);
  // Height 0 is place_window's answer for a window that does not fit; the failed try is recorded
  // with handle -1 and uses up no handle.
  if (p.height == 0) {
    c.handle = -1;
    record(std::move(c));
    return -1;
  }
  c.handle = next_handle_++;
  frames_[c.handle] = frame{p};
  // The area is given by its first and last cell, hence the - 1: top 5 and height 3 clear rows 5
  // to 7.
  clear_area(p.top, p.left, p.top + p.height - 1, p.left + p.width - 1, colour(colour_slot::normal));
  const int handle = c.handle;
  record(std::move(c));
  return handle;
}

void recording_library::close_window(int handle) {
  recorded_call c;
  c.what = recorded_call::kind::frame_close;
  c.handle = handle;
  frames_.erase(handle);
  record(std::move(c));
}

void recording_library::set_window_cursor(int handle, int row, int column) {
  const auto it = frames_.find(handle);
  if (it == frames_.end()) return;
  it->second.cursor_row = row;
  it->second.cursor_column = column;
  // The place is kept in screen terms and the cursor in window terms: (2, 3) in a window at top 5,
  // left 10 lands on (7, 13).
  set_cursor(it->second.place.top + row, it->second.place.left + column);
}

window_place recording_library::window_at(int handle) const {
  const auto it = frames_.find(handle);
  return it == frames_.end() ? window_place{} : it->second.place;
}

void recording_library::error_report(std::uint16_t number, int dos_error, int severity,
                                     std::vector<message_arg> args, int system_error) {
  recorded_call c;
  c.what = recorded_call::kind::error_report;
  c.number = number;
  c.dos_error = dos_error;
  c.system_error = system_error;
  c.severity = severity;
  c.args = std::move(args);
  record(std::move(c));
}

int recording_library::open_message_window(int row, int column, const message& m) {
  recorded_call c;
  c.what = recorded_call::kind::message_window;
  c.number = m.number;
  c.text = m.text;
  c.args = m.args;
  c.row = row;
  c.column = column;
  c.handle = next_handle_++;
  ++open_windows_;
  const int handle = c.handle;
  record(std::move(c));
  return handle;
}

void recording_library::close_message_window(int handle) {
  recorded_call c;
  c.what = recorded_call::kind::close_window;
  c.handle = handle;
  // A plain count, not a search by handle, so every close must belong to one open.
  --open_windows_;
  record(std::move(c));
}

void recording_library::message_box(const message& m, std::uint16_t title) {
  recorded_call c;
  c.what = recorded_call::kind::message_box;
  c.number = m.number;
  c.text = m.text;
  c.args = m.args;
  c.title = title;
  record(std::move(c));
}

int recording_library::question(const message& m) {
  recorded_call c;
  c.what = recorded_call::kind::question;
  c.number = m.number;
  c.text = m.text;
  c.args = m.args;
  record(std::move(c));
  if (answers.empty()) throw script_exhausted{};
  const int a = answers.front();
  answers.pop_front();
  return a;
}

int recording_library::prompt(prompt_request& req) {
  recorded_call c;
  c.what = recorded_call::kind::prompt;
  c.number = req.text_number;
  c.title = req.title;
  c.text = req.text;
  c.row = req.row;
  c.column = req.column;
  c.value = req.width;
  record(std::move(c));
  // The work is done on a copy: req.text changes only on an accepted Enter, so a cancel leaves the
  // caller's text as it was.
  std::string field = req.text;
  for (;;) {
    if (prompt_steps.empty()) throw script_exhausted{};
    const prompt_step step = prompt_steps.front();
    prompt_steps.pop_front();
    switch (step.what) {
      case prompt_step::action::cancel:
        return prompt_cancelled;
      case prompt_step::action::pick:
        if (req.pick) req.pick(field);
        if (field.size() > req.max_length) field.resize(req.max_length);
        break;
      case prompt_step::action::enter:
        // With a max_length of 8, a typed "LONGNAME.TXT" becomes "LONGNAME" before the accept
        // check sees it.
        if (!step.keep_field) field = step.text.substr(0, req.max_length);
        if (!req.accept || req.accept(field)) {
          req.text = field;
          return prompt_accepted;
        }
        // Leaves the switch, not the loop: refused text stays in the field, and the next step can
        // pick, retype or cancel.
        break;
    }
  }
}

int recording_library::pick_list(const pick_request& req) {
  recorded_call c;
  c.what = recorded_call::kind::pick_list;
  c.title = req.title;
  c.row = req.row;
  c.column = req.column;
  for (const std::string& item : req.items) c.args.emplace_back(item);
  record(std::move(c));
  if (picks.empty()) throw script_exhausted{};
  const int p = picks.front();
  picks.pop_front();
  // A scripted pick outside the list counts as none: 3 in a list of three gives -1.
  return p >= 0 && static_cast<std::size_t>(p) < req.items.size() ? p : -1;
}

void recording_library::push_help(std::uint16_t topic) {
  recorded_call c;
  c.what = recorded_call::kind::push_help;
  c.number = topic;
  record(std::move(c));
}

void recording_library::pop_help() { record({recorded_call::kind::pop_help}); }

void recording_library::help_line(std::uint16_t number) {
  recorded_call c;
  c.what = recorded_call::kind::help_line;
  c.number = number;
  record(std::move(c));
}

void recording_library::wait_seconds(unsigned n) {
  recorded_call c;
  c.what = recorded_call::kind::wait;
  c.seconds = n;
  record(std::move(c));
}

input_event recording_library::next_event() {
  for (;;) {
    // The idle routine runs only when the script is empty, which gives it the chance to push an
    // event; the check after it throws if it did not.
    if (input.empty() && idle_) {
      record({recorded_call::kind::idle});
      const routine r = idle_;
      r();
    }
    if (input.empty()) throw script_exhausted{};
    const input_event e = input.front();
    input.pop_front();
    if (e.kind == event_kind::command) {
      // Handlers come before the enabled set, so a command with a handler runs it even while
      // disabled and never reaches the caller.
      if (const auto it = handlers_.find(e.value); it != handlers_.end()) {
        recorded_call c;
        c.what = recorded_call::kind::handler_run;
        c.value = e.value;
        record(std::move(c));
        const routine r = it->second;  // the handler may withdraw itself
        r();
        continue;
      }
      // The range is tested first because the set can only be asked about 0 to max_command - 1.
      if (e.value < 0 || e.value >= max_command || !enabled_.test(static_cast<std::size_t>(e.value)))
        continue;
    }
    return e;
  }
}

void recording_library::wait_any_key() {
  for (;;) {
    if (input.empty()) throw script_exhausted{};
    const input_event e = input.front();
    input.pop_front();
    // A mouse event with a button down is passed over; a key, a command or a mouse event without
    // buttons ends the wait.
    if (e.kind != event_kind::mouse || e.buttons == 0) return;
  }
}

bool recording_library::push_event(const input_event& e) {
  if (input.size() >= queue_depth) return false;
  // Goes ahead of all that waits, so of two events pushed in a row the second is read first.
  input.push_front(e);
  return true;
}

void recording_library::bind_key(int context, int key, int command) {
  bindings_[{context, key}] = command;
  recorded_call c;
  c.what = recorded_call::kind::bind_key;
  c.context = context;
  c.value = key;
  c.number = static_cast<std::uint16_t>(command);
  record(std::move(c));
}

void recording_library::install_handler(int command, routine r) {
  handlers_[command] = std::move(r);
  recorded_call c;
  c.what = recorded_call::kind::install_handler;
  c.value = command;
  record(std::move(c));
}

void recording_library::withdraw_handler(int command) {
  handlers_.erase(command);
  recorded_call c;
  c.what = recorded_call::kind::withdraw_handler;
  c.value = command;
  record(std::move(c));
}

bool recording_library::has_handler(int command) const { return handlers_.count(command) != 0; }

void recording_library::set_enabled_commands(const command_set& set) {
  enabled_ = set;
  record({recorded_call::kind::set_enabled});
}

void recording_library::set_idle_routine(routine r) {
  idle_ = std::move(r);
  record({recorded_call::kind::set_idle});
}

void recording_library::mouse_off() {
  mouse_ = false;
  record({recorded_call::kind::mouse_off});
}

void recording_library::pointer_aside() { record({recorded_call::kind::pointer_aside}); }
void recording_library::pointer_back() { record({recorded_call::kind::pointer_back}); }

int recording_library::run_command(const std::string& command, std::string_view intro) {
  recorded_call c;
  c.what = recorded_call::kind::run_command;
  c.text = command;
  c.args = {std::string(intro)};
  record(std::move(c));
  if (command_results.empty()) return 0;
  const int r = command_results.front();
  command_results.pop_front();
  return r;
}

void recording_library::repaint() { record({recorded_call::kind::repaint}); }

block recording_library::allocate(std::size_t n) {
  if (n > max_allocation) return nullptr;
  // The base class is named so that its version does the work; a plain call would come back here
  // without end.
  return library::allocate(n);
}

std::vector<std::uint16_t> recording_library::reported() const {
  std::vector<std::uint16_t> out;
  for (const recorded_call& c : calls) {
    if (c.what == recorded_call::kind::error_report || c.what == recorded_call::kind::message_box)
      out.push_back(c.number);
  }
  return out;
}

int recording_library::bound(int context, int key) const {
  const auto it = bindings_.find({context, key});
  return it == bindings_.end() ? -1 : it->second;
}

std::string recording_library::row_text(int row) const {
  std::string s;
  // cell() gives a default cell for a row out of range, so the result is 80 characters long for
  // any row.
  for (int c = 0; c < cols; ++c) s.push_back(static_cast<char>(cell(row, c).ch));
  return s;
}

}  // namespace dov::kwil
