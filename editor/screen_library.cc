/*
 * Draws the editor's windows, boxes and prompts on the terminal and turns key presses into the
 * commands and characters the editor reads. Framed windows and boxes share one stack of records,
 * windows_, kept in step with the win layer's own stack, so closing one also closes those opened
 * after it. Boxes that need an answer read raw keys through wait_key, while the editor reads
 * next_event, where bindings, handlers and the enabled set apply. Both run the idle routine before
 * each read of the keyboard. init_screen has to run before the title box can appear; texts set
 * earlier are kept and drawn then.
 */
#include "editor/screen_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/window.h"
#include "editor/edit_window.h"
#include "editor/message_texts.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/system_info.h"
#include "platform/terminal.h"

namespace dov::kwil {
namespace {

namespace kb = dov::keyboard;

constexpr int cols = screen::columns;
// The fewest terminal rows the editor is drawn on (with its title box
// out of sight and a shorter window).
constexpr int least_rows = 20;
constexpr std::uint8_t normal_attr = 0x07;
constexpr std::uint8_t frame_attr = 0x0B;
constexpr std::uint8_t highlight_attr = 0x70;
constexpr std::uint8_t box_border = 0x1E;
constexpr std::uint8_t box_attr = 0x1F;
constexpr std::uint8_t error_border = 0x4E;
constexpr std::uint8_t error_attr = 0x4F;
constexpr std::uint8_t field_attr = 0x70;
constexpr std::uint8_t help_line_attr = 0x30;
constexpr std::uint8_t title_attr = 0x0F;
constexpr std::uint8_t file_attr = 0x0E;
// The widest text line a box shows; longer lines wrap at blanks.
constexpr int box_text_width = 70;
constexpr std::string_view question_keys = "Y = Yes    N = No    Esc = Cancel";

// Text lines of a message: its own line ends, long lines wrapped at blanks.
std::vector<std::string> box_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Cuts at the last blank up to index 70 and drops that blank: a 75-character line whose last
    // blank in reach is at index 68 gives 68 characters, then 6.
    while (static_cast<int>(line.size()) > box_text_width) {
      std::size_t cut = line.rfind(' ', box_text_width);
      // No blank in reach, or just one in front: a hard cut at 70 keeps the loop moving without an
      // empty line.
      if (cut == std::string_view::npos || cut == 0) cut = box_text_width;
      lines.emplace_back(line.substr(0, cut));
      line.remove_prefix(std::min(line.size(), cut + (line[cut] == ' ' ? 1 : 0)));
    }
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

int widest(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, static_cast<int>(l.size()));
  return w;
}

}  // namespace

// Maps a key to the editor's command number; -1 means the key has none, and next_event then tries
// it as a character. Bindings made with bind_key are looked up earlier, so they win over this
// table.
int default_command(int key) {
  namespace ec = edit_command;
  switch (key) {
    case kb::key_esc:
    case kb::key_f10:
    case kb::key_ctrl_c: return ec::end_edit;  // the save question; Ctrl-C again there: No
    case kb::key_ctrl_s: return ec::save_now;
    case kb::key_alt_backspace:
    case kb::key_alt_u: return ec::undo;
    case kb::key_shift_up: return ec::marking(ec::line_up);
    case kb::key_shift_down: return ec::marking(ec::line_down);
    case kb::key_shift_left: return ec::marking(ec::char_left);
    case kb::key_shift_right: return ec::marking(ec::char_right);
    case kb::key_shift_home: return ec::marking(ec::line_home);
    case kb::key_shift_end: return ec::marking(ec::line_end);
    case kb::key_shift_pgup: return ec::marking(ec::page_up);
    case kb::key_shift_pgdn: return ec::marking(ec::page_down);
    case kb::key_shown_rows_changed: return ec::refit;
    case kb::key_f2: return 2;
    case kb::key_backspace: return 3;
    case kb::key_f9: return 4;
    case kb::key_del: return 5;
    case kb::key_enter: return 7;
    case kb::key_f7: return 9;
    case kb::key_tab: return 10;
    case kb::key_ins: return 11;
    case kb::key_up: return 12;
    case kb::key_down: return 13;
    case kb::key_left: return 14;
    case kb::key_right: return 15;
    case kb::key_ctrl_home:
    case kb::key_ctrl_pgup: return 16;
    case kb::key_ctrl_end:
    case kb::key_ctrl_pgdn: return 17;
    case kb::key_home: return 18;
    case kb::key_end: return 19;
    case kb::key_pgup: return 20;
    case kb::key_pgdn: return 21;
    case kb::key_ctrl_left: return 22;
    case kb::key_ctrl_right: return 23;
    case kb::key_alt_fn(10): return 0x19;
    case kb::key_alt_fn(5): return 0x21;
    case kb::key_alt_fn(3): return 0x26;
    default: return -1;
  }
}

screen_library::screen_library() { enabled_.set(); }

void screen_library::set_program_texts(std::string version, std::string name, std::string title,
                                       std::string banner1, std::string banner2) {
  version_ = std::move(version);
  name_ = std::move(name);
  title_ = std::move(title);
  banner1_ = std::move(banner1);
  banner2_ = std::move(banner2);
  // Does nothing before init_screen, which draws the box itself, so the texts may be set earlier.
  draw_title_box();
}

void screen_library::set_file_name(std::string name) {
  file_name_ = std::move(name);
  draw_title_box();
}

void screen_library::init_screen() {
  // A kill or a closed terminal ends the run as the library's fatal end
  // does: with the closing report (the start-up rows given back), once the
  // editor next waits for a key. The text is not saved over FILE; a changed
  // one is kept in FILE.save. (Ctrl-C is a key here: it asks the save
  // question.)
  const auto last_words = [this] {
    repaint();  // a command's output held in view gives way
    // The report starts where the normal end has the cursor, below the
    // title box, not inside a window (maybe on a row about to go).
    screen::set_cursor(reserved_rows(), 0);
    if (fatal_end_) fatal_end_();
  };
  kb::end_by_signal_at_key_wait(last_words);
  kb::interrupt_as_key();
  kb::suspend_on_ctrl_z();
  screen::init();
  // Esc on the "needs a larger terminal" line ends the run as a kill
  // does, but with status 0.
  kb::report_shown_rows();
  // last_words is copied into the callback, which may run long after init_screen has returned; it
  // still holds `this`, so the library must outlive the wait for keys.
  kb::need_room("Kwil", least_rows, cols, [last_words] {
    last_words();
    // std::exit destroys no local objects, so the screen is given back by hand first.
    screen::finish();
    std::exit(EXIT_SUCCESS);
  });
  // Must come before draw_title_box, which returns at once while this is false.
  started_ = true;
  win::blank_screen(normal_attr);
  draw_title_box();
  // Closed windows give the cursor back here: the closing report starts
  // below the title box.
  screen::set_cursor(reserved_rows(), 0);
  // mouse_off may have been called before the start; its choice is kept.
  kb::want_mouse(mouse_);
}

void screen_library::draw_title_box() {
  if (!started_) return;
  constexpr std::uint8_t top_left = 0xD5, horizontal = 0xCD, top_right = 0xB8, vertical = 0xB3,
                         bottom_left = 0xD4, bottom_right = 0xBE;
  for (int c = 1; c < cols - 1; ++c) {
    screen::put(0, c, horizontal, frame_attr);
    screen::put(2, c, horizontal, frame_attr);
  }
  screen::put(0, 0, top_left, frame_attr);
  screen::put(0, cols - 1, top_right, frame_attr);
  screen::put(2, 0, bottom_left, frame_attr);
  screen::put(2, cols - 1, bottom_right, frame_attr);
  screen::put(1, 0, vertical, frame_attr);
  screen::put(1, cols - 1, vertical, frame_attr);
  write_text(1, 1, "", title_attr, cols - 2);
  const std::string left = " " + name_ + " " + version_ + "  " + title_;
  write_text(1, 1, left, title_attr, std::min<int>(static_cast<int>(left.size()), cols - 2));
  if (!file_name_.empty()) {
    // Columns left for the file name: a left part of 30 characters leaves 45. With none left the
    // name is not shown.
    const int room = cols - 3 - static_cast<int>(left.size()) - 2;
    if (room > 0) {
      std::string shown = file_name_;
      // A long path keeps its end, where the name is.
      if (static_cast<int>(shown.size()) > room) shown = "..." + shown.substr(shown.size() - static_cast<std::size_t>(std::max(room - 3, 0)));
      shown = shown.substr(0, static_cast<std::size_t>(room));
      // Right-aligned to end in column 77, one blank before the border: 12 characters start in
      // column 66.
      write_text(1, cols - 2 - static_cast<int>(shown.size()), shown, file_attr);
    }
  }
}

int screen_library::screen_rows() const { return screen::rows(); }

int screen_library::adapter_code() const {
  // The adapter is worked out from the display's row capacity: 50 or more is VGA, 43 to 49 EGA,
  // fewer mono.
  const int capacity = screen::display_rows();
  if (capacity >= 50) return adapter_vga;
  if (capacity >= 43) return adapter_ega;
  return adapter_mono;
}

int screen_library::set_text_mode(int mode) {
  // Every text mode of ours has 25 rows.
  mode_ = mode;
  screen::set_rows(screen::min_rows);
  return 0;
}

int screen_library::set_rows(int rows) { return screen::set_rows(rows) ? 0 : -1; }

void screen_library::reset_windows() {
  // Records and win's own windows go together; a record without its window would throw off the
  // count in close_window.
  windows_.clear();
  while (win::depth() > 0) win::release();
}

void screen_library::put_cell(int row, int column, screen_cell c) { screen::put(row, column, c.ch, c.attr); }

screen_cell screen_library::cell(int row, int column) const {
  const screen::cell c = screen::get(row, column);
  return {c.ch, c.attr};
}

void screen_library::set_cursor(int row, int column) { screen::set_cursor(row, column); }
int screen_library::cursor_row() const { return screen::cursor_row(); }
int screen_library::cursor_column() const { return screen::cursor_col(); }
void screen_library::show_cursor(bool visible) { screen::show_cursor(visible); }
bool screen_library::cursor_visible() const { return screen::cursor_visible(); }
bool screen_library::on_terminal() const { return terminal::output_is_terminal(); }
int screen_library::first_shown_row() const { return screen::hidden_top_rows(); }

int screen_library::open_frame(int top, int left, int height, int width, std::string_view title,
                               std::uint8_t border_attr, std::uint8_t attr) {
  const window_place p = place_window(screen::rows(), reserved_rows(), top, left, height, width, title);
  if (p.height == 0) return -1;
  const int title_rows = title.empty() ? 0 : 2;
  // Corners of the border: an inside at top 5, left 10, 10 rows by 40 columns, with a title, gives
  // rows 2 to 15 and columns 9 to 50, the title in row 3 and its underline in row 4.
  if (!win::open(p.top - 1 - title_rows, p.left - 1, p.top + p.height, p.left + p.width,
                 win::border_style::double_top, border_attr, attr))
    return -1;
  if (!title.empty()) {
    win::centre(0, title, attr);
    // The title row's underline, joined to the frame: C3 C4 ... C4 B4.
    const int line_row = p.top - 1;
    screen::put(line_row, p.left - 1, 0xC3, border_attr);
    for (int c = p.left; c < p.left + p.width; ++c) screen::put(line_row, c, 0xC4, border_attr);
    screen::put(line_row, p.left + p.width, 0xB4, border_attr);
  }
  // Recorded only once win::open has succeeded, so windows_ and win's stack stay the same height.
  windows_.push_back({next_handle_, p});
  return next_handle_++;
}

int screen_library::open_window(int top, int left, int height, int width, std::string_view title) {
  return open_frame(top, left, height, width, title, colour(colour_slot::frame), colour(colour_slot::normal));
}

void screen_library::close_window(int handle) {
  const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const window_rec& w) { return w.handle == handle; });
  // The -1 of a box that did not open matches no record, so callers may close without checking.
  if (it == windows_.end()) return;
  // Windows nest: those opened after it go with it, newest first.
  const std::size_t keep = static_cast<std::size_t>(it - windows_.begin());
  // With 1, 2 and 3 open, closing 2 closes 3 first; win::close takes no handle, so the order must
  // be kept.
  while (windows_.size() > keep) {
    windows_.pop_back();
    win::close();
  }
}

void screen_library::set_window_cursor(int handle, int row, int column) {
  const window_place p = window_at(handle);
  // An unknown handle gives a height of 0, and std::clamp must not be called with an upper bound
  // of -1.
  if (p.height == 0) return;
  screen::set_cursor(p.top + std::clamp(row, 0, p.height - 1), p.left + std::clamp(column, 0, p.width - 1));
}

window_place screen_library::window_at(int handle) const {
  for (const window_rec& w : windows_)
    if (w.handle == handle) return w.place;
  return {};
}

// Opens a box around ready-made lines and leaves it open; a negative row asks for centring.
// extra_rows adds empty rows below the text, which prompt uses for its field, and min_width widens
// the box for it.
int screen_library::open_text_box(int row, int column, const std::vector<std::string>& lines,
                                  std::string_view title, std::uint8_t border_attr, std::uint8_t attr,
                                  int extra_rows, int min_width) {
  const int width = std::max({widest(lines), min_width, static_cast<int>(title.size())}) + 2;
  const int height = static_cast<int>(lines.size()) + extra_rows;
  // Placed by us: centred on the message-centre row.
  const int rows = screen::rows();
  int top = row;
  // The middle of the area below the reserved rows: 25 rows with 3 reserved and a height of 4 give
  // 22 / 2 + 3 - 6 / 2 = 11, so the border takes rows 10 to 15.
  if (top < 0) top = (rows - reserved_rows()) / 2 + reserved_rows() - (height + 2) / 2;
  // No title is passed, since here the title takes no rows of its own inside the box. The width
  // stops at 78 to leave two columns for the border.
  const window_place p = place_window(rows, reserved_rows(), top, column, height, std::min(width, cols - 2), "");
  if (p.height == 0) return -1;
  if (!win::open(p.top - 1, p.left - 1, p.top + p.height, p.left + p.width, win::border_style::double_top,
                 border_attr, attr))
    return -1;
  if (!title.empty()) win::title(title);
  for (std::size_t i = 0; i < lines.size(); ++i) win::put_text(static_cast<int>(i), 1, lines[i], attr);
  windows_.push_back({next_handle_, p});
  return next_handle_++;
}

void screen_library::error_report(std::uint16_t number, int dos_error, int /*severity*/,
                                  std::vector<message_arg> args, int system_error) {
  std::string text = format_text(error_text(number), args);
  // A number without a text is still reported, in hexadecimal: 26 shows as "Error 1A".
  if (text.empty()) text = format_text("Error %X", {static_cast<long>(number)});
  std::vector<std::string> lines = box_lines(text);
  // The system's own words beside the DOS number: "DOS error 5:
  // Permission denied".
  if (dos_error != 0 && system_error != 0)
    lines.push_back(format_text("DOS error %d: %s", {static_cast<long>(dos_error), std::string(std::strerror(system_error))}));
  else if (dos_error != 0)
    lines.push_back(format_text("DOS error %d", {static_cast<long>(dos_error)}));
  lines.emplace_back();
  lines.emplace_back("Press any key");
  // Kept so that the caller gets back the cursor state it had, hidden or shown.
  const bool shown = screen::cursor_visible();
  screen::show_cursor(false);
  const int box = open_text_box(-1, -1, lines, " Error ", error_border, error_attr);
  wait_key();
  close_window(box);
  screen::show_cursor(shown);
}

int screen_library::open_message_window(int row, int column, const message& m) {
  return open_text_box(row, column, box_lines(message_string(m)), "", box_border, box_attr);
}

void screen_library::message_box(const message& m, std::uint16_t title) {
  const bool shown = screen::cursor_visible();
  screen::show_cursor(false);
  const int box = open_text_box(-1, -1, box_lines(message_string(m)), title ? message_text(title) : "",
                                box_border, box_attr);
  // Any key, except that F1 shows the help topic pushed for the box.
  while (wait_key() == kb::key_f1 && !help_.empty()) show_help();
  close_window(box);
  screen::show_cursor(shown);
}

int screen_library::question(const message& m) {
  std::vector<std::string> lines = box_lines(message_string(m));
  lines.emplace_back();
  const int width = std::max(widest(lines), static_cast<int>(question_keys.size()));
  // Centres the key line under the text: with a widest line of 53, its 33 characters get 10 blanks
  // in front.
  lines.push_back(std::string(static_cast<std::size_t>((width - static_cast<int>(question_keys.size())) / 2), ' ') +
                  std::string(question_keys));
  const bool shown = screen::cursor_visible();
  screen::show_cursor(false);
  const int box = open_text_box(-1, -1, lines, "", box_border, box_attr);
  int answer = answer_cancel;
  for (;;) {
    const int key = wait_key();
    if (key == 'y' || key == 'Y') {
      answer = answer_yes;
      break;
    }
    if (key == 'n' || key == 'N') {
      answer = answer_no;
      break;
    }
    if (key == kb::key_ctrl_c) {  // a second Ctrl-C leaves without saving
      answer = answer_no;
      break;
    }
    if (key == kb::key_esc) break;
    if (key == kb::key_f1) show_help();
  }
  close_window(box);
  screen::show_cursor(shown);
  return answer;
}

int screen_library::prompt(prompt_request& req) {
  const std::string line = std::string(message_text(req.text_number));
  const int field_width = std::clamp(req.width, 1, cols - 6);
  const std::vector<std::string> lines{line};
  const int saved_row = screen::cursor_row(), saved_col = screen::cursor_col();
  const bool shown = screen::cursor_visible();
  // The one extra row is for the field, drawn at p.top + 1 below the single text line.
  const int box = open_text_box(req.row, req.column, lines, message_text(req.title), box_border, box_attr, 1,
                                field_width + 1);
  if (box < 0) return prompt_cancelled;
  const window_place p = window_at(box);
  std::string field = req.text.substr(0, req.max_length);
  std::size_t pos = field.size();
  std::size_t offset = 0;
  bool insert = true;
  int result = prompt_cancelled;
  for (;;) {
    // Keep the cursor inside the visible part of the field.
    if (pos < offset) offset = pos;
    // Scrolls just far enough: in a field 10 wide, pos 12 with offset 0 moves offset to 3 and puts
    // the cursor in the last column.
    if (pos >= offset + static_cast<std::size_t>(field_width)) offset = pos - static_cast<std::size_t>(field_width) + 1;
    const std::string visible = offset < field.size() ? field.substr(offset, static_cast<std::size_t>(field_width)) : "";
    write_text(p.top + 1, p.left + 1, visible, field_attr, field_width);
    screen::set_cursor(p.top + 1, p.left + 1 + static_cast<int>(pos - offset));
    screen::show_cursor(true);
    const int key = wait_key();
    if (key == kb::key_enter) {
      if (!req.accept || req.accept(field)) {
        req.text = field;
        result = prompt_accepted;
        break;
      }
    } else if (key == kb::key_esc || key == kb::key_ctrl_c) {
      break;
    } else if (key == kb::key_f3) {
      if (req.pick) {
        req.pick(field);
        // The pick routine may leave any length, so the limit is put back and the cursor goes to
        // the new end before pos is used again.
        if (field.size() > req.max_length) field.resize(req.max_length);
        pos = field.size();
      }
    } else if (key == kb::key_f1) {
      show_help();
    } else if (key == kb::key_left) {
      if (pos > 0) --pos;
    } else if (key == kb::key_right) {
      if (pos < field.size()) ++pos;
    } else if (key == kb::key_home) {
      pos = 0;
    } else if (key == kb::key_end) {
      pos = field.size();
    } else if (key == kb::key_backspace) {
      if (pos > 0) field.erase(--pos, 1);
    } else if (key == kb::key_del) {
      if (pos < field.size()) field.erase(pos, 1);
    } else if (key == kb::key_ins) {
      insert = !insert;
    } else if (key >= 0x20 && key <= 0xFF && key != 0x7F) {
      const char c = static_cast<char>(key);
      // Overtyping replaces a character, so the length does not grow; at the end of the field
      // there is nothing to replace, and both modes insert, up to max_length.
      if (!insert && pos < field.size()) {
        field[pos++] = c;
      } else if (field.size() < req.max_length) {
        field.insert(pos++, 1, c);
      }
    }
  }
  close_window(box);
  screen::set_cursor(saved_row, saved_col);
  screen::show_cursor(shown);
  return result;
}

int screen_library::pick_list(const pick_request& req) {
  // An empty list must not go on: the clamp of selected needs count - 1 to be at least 0.
  if (req.items.empty()) return -1;
  const int count = static_cast<int>(req.items.size());
  const int width = std::clamp(req.width, 1, cols - 2);
  const int height = std::clamp(std::min(req.height, count), 1, screen::rows() - 2);
  int top = req.row;
  if (top < 0) top = (screen::rows() - height - 2) / 2;
  const int handle = open_frame(top, req.column, height, width, "", box_border, box_attr);
  if (handle < 0) return -1;
  win::title(message_text(req.title));
  const window_place p = window_at(handle);
  const bool shown = screen::cursor_visible();
  screen::show_cursor(false);
  int selected = 0, first = 0, result = -1;
  for (;;) {
    // The keys move selected freely and this brings it back: with ten items in 5 rows, selected 8
    // and first 4, Page Down gives 13, cut to 9, and first becomes 5.
    selected = std::clamp(selected, 0, count - 1);
    if (selected < first) first = selected;
    if (selected >= first + p.height) first = selected - p.height + 1;
    for (int r = 0; r < p.height; ++r) {
      const int i = first + r;
      const std::string item = i < count ? " " + req.items[static_cast<std::size_t>(i)] : "";
      write_text(p.top + r, p.left, item, i == selected ? highlight_attr : box_attr, p.width);
    }
    const int key = wait_key();
    if (key == kb::key_enter) {
      result = selected;
      break;
    }
    if (key == kb::key_esc) break;
    if (key == kb::key_up) --selected;
    else if (key == kb::key_down) ++selected;
    else if (key == kb::key_pgup) selected -= p.height;
    else if (key == kb::key_pgdn) selected += p.height;
    else if (key == kb::key_home) selected = 0;
    else if (key == kb::key_end) selected = count - 1;
    else if (key == kb::key_f1) show_help();
  }
  close_window(handle);
  screen::show_cursor(shown);
  return result;
}

// Shows the topic last pushed; with none, or one without a text, the two banner lines stand in. It
// opens over the box that asked and closes before returning, which keeps the nesting in order.
void screen_library::show_help() {
  std::string text;
  if (!help_.empty()) text = std::string(help_text(help_.back()));
  if (text.empty()) text = banner1_ + "\n" + banner2_;
  const int box = open_text_box(-1, -1, box_lines(text), " Help ", box_border, box_attr);
  wait_key();
  close_window(box);
}

void screen_library::help_line(std::uint16_t number) {
  write_text(screen::rows() - 1, 0, message_text(number), help_line_attr, cols);
}

// Rounded to the nearest tick: 1 second gives (182 + 5) / 10 = 18 ticks, 10 seconds give 182.
void screen_library::wait_seconds(unsigned n) {
  // 18.2 ticks a second.
  clock::wait_ticks(static_cast<unsigned>((static_cast<unsigned long>(n) * 182 + 5) / 10));
}

void screen_library::run_idle() {
  if (idle_) {
    const routine r = idle_;  // it may replace itself
    r();
  } else {
    default_idle();
  }
}

// The key source of the boxes: it runs the idle routine before each read, drops mouse events and
// returns raw keys, so bindings, handlers and the enabled set play no part in a box's own loop.
int screen_library::wait_key() {
  for (;;) {
    run_idle();
    const kb::event e = keys_.next();
    if (e.kind != kb::event_kind::key) continue;
    // A resize under a box: the editing window fits itself once the box is gone.
    if (e.key == kb::key_shown_rows_changed) refit_waiting_ = true;
    else return e.key;
  }
}

// Returns the next input the editor has to act on itself. Queued events come first, then a refit
// left over from a box, then the keyboard or mouse. Whatever its source, a command that a handler
// takes or that is disabled never reaches the caller; the loop goes on to the next event.
input_event screen_library::next_event() {
  for (;;) {
    input_event e;
    if (!queue_.empty()) {
      e = queue_.front();
      queue_.pop_front();
    } else if (refit_waiting_) {
      refit_waiting_ = false;
      e = input_event::command(edit_command::refit);
    } else {
      run_idle();
      const kb::event k = keys_.next();
      if (k.kind == kb::event_kind::mouse) {
        if (!mouse_ || !pointer_shown_) continue;
        // The wheel moves a line, as the cursor keys do.
        if (k.wheel != 0) e = input_event::command(k.wheel < 0 ? 12 : 13);
        else e = input_event::mouse(k.buttons, k.changed, k.column, k.row);
      } else if (const auto b = bindings_.find({editor_context, k.key}); b != bindings_.end()) {
        e = input_event::command(b->second);
      } else if (const int c = default_command(k.key); c >= 0) {
        e = input_event::command(c);
      } else if (k.key > 0 && k.key <= 0xFF) {
        e = input_event::character(static_cast<std::uint8_t>(k.key));
      } else {
        continue;  // an extended key without a command
      }
    }
    if (e.kind == event_kind::command) {
      // Looked up before the enabled set, so a handler runs even for a disabled command.
      if (const auto h = handlers_.find(e.value); h != handlers_.end()) {
        const routine r = h->second;  // the handler may withdraw itself
        r();
        continue;
      }
      if (e.value < 0 || e.value >= max_command || !enabled_.test(static_cast<std::size_t>(e.value))) continue;
    }
    return e;
  }
}

void screen_library::wait_any_key() {
  if (!queue_.empty()) {
    queue_.pop_front();
    return;
  }
  for (;;) {
    run_idle();
    const kb::event e = keys_.next();
    // A press or a turn of the wheel does not end the wait; a mouse event with no button down and
    // no wheel does, such as a release.
    if (e.kind == kb::event_kind::key || (e.buttons == 0 && e.wheel == 0)) return;
  }
}

bool screen_library::key_waiting() { return !queue_.empty() || keys_.waiting(); }

bool screen_library::push_event(const input_event& e) {
  // A full queue refuses the event and keeps what it has; the caller learns it from false.
  if (queue_.size() >= queue_depth) return false;
  queue_.push_front(e);
  return true;
}

void screen_library::bind_key(int context, int key, int command) { bindings_[{context, key}] = command; }

void screen_library::install_handler(int command, routine r) { handlers_[command] = std::move(r); }

void screen_library::mouse_off() {
  mouse_ = false;
  kb::want_mouse(false);
}

void screen_library::pointer_aside() {
  pointer_shown_ = false;
  kb::want_mouse(false);
}

void screen_library::pointer_back() {
  pointer_shown_ = true;
  // Asks for mouse_, not true, so a mouse switched off while the pointer was aside stays off.
  kb::want_mouse(mouse_);
}

long screen_library::time_of_day() { return clock::time_of_day(); }

std::uint64_t screen_library::free_memory() { return system_info::available_memory(); }

kwil::disk_space screen_library::disk_space() {
  const auto s = system_info::current_disk_space();
  if (!s) return {};
  return {true, s->total, s->free};
}

int screen_library::run_command(const std::string& command, std::string_view intro) {
  screen::flush();  // what was drawn up to now is seen
  // From here the terminal shows the command's output, and goes on doing so until repaint ends the
  // hold.
  screen::hold_terminal(true);
  const int result = process::run_shell(command, intro);
  // An interactive shell ends with the status of the last command typed
  // into it: not a failure of the shell. Only one that could not start or
  // was killed counts as failed.
  constexpr int kind_bits = 0xFF00;
  // Status 1 from an interactive shell becomes 0, while 0x0100 or a negative result is passed on;
  // with a command given, 1 stays 1.
  if (command.empty() && result > 0 && (result & kind_bits) == 0) return 0;
  return result;
}

// Console text is the terminal's own: it goes to the normal screen, where
// it stays after the editor (its closing report) or the command ends.
void screen_library::console_echo(std::string_view text) {
  screen::hold_terminal(true);
  screen::write_held(text);
}

// Ends the hold set by run_command or console_echo, so the editor's screen is shown again.
void screen_library::repaint() { screen::hold_terminal(false); }

void screen_library::beep() { screen::beep(); }

// Colour 0 (black on black, the console colour before the closing report
// sets one) is shown as the normal white on black.
std::uint8_t screen_library::adjust_colour(std::uint8_t attr) const { return attr == 0 ? normal_attr : attr; }

}  // namespace dov::kwil
