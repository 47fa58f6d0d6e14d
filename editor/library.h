// What the editor takes from the shared run-time library: the screen and
// its windows, the numbered message texts, message windows, boxes,
// questions and prompts, the input queue with its key bindings and command
// handlers, the idle routine, the mouse switch, the clock, memory, disk
// space, running a command, and the clipboard that outlives every editing
// window.
//
// The editor's code calls only this interface. `screen_library` draws it
// on the platform's video memory; `recording_library` records every call
// and is scripted by tests.
//
// Screen geometry: rows 0 to reserved_rows() - 1 belong to the library's
// title box; the bottom row is the help line; windows are placed between.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/little_endian.h"

namespace dov::kwil {

// A block of memory handed out by the library (zero-filled).
using block = std::unique_ptr<std::uint8_t[]>;

// One printf-style argument of a numbered message.
using message_arg = std::variant<long, std::string>;

// A text to show: a numbered message of the library's table with its
// arguments, or, when `number` is 0, the literal text `text` (a printf
// pattern whose arguments are `args`).
struct message {
  std::uint16_t number = 0;
  std::string text;
  std::vector<message_arg> args;
};

// Severity of an error report: 2 for a failed operation, 3 for a failure
// to close a file.
constexpr int severity_failure = 2;
constexpr int severity_close = 3;

// Message numbers the engine, the text file and the configuration report.
namespace msg {
constexpr std::uint16_t no_memory = 0x8009;          // size asked
constexpr std::uint16_t cannot_create = 0x804F;      // DOS error, name
constexpr std::uint16_t cannot_read = 0x8050;        // DOS error, name, 0
constexpr std::uint16_t short_write = 0x8051;        // written, name, asked
constexpr std::uint16_t cannot_close = 0x8052;       // name
constexpr std::uint16_t cannot_rename = 0x8077;      // DOS error, from, to
constexpr std::uint16_t text_too_long = 0x80C1;      // message box
}  // namespace msg

// The clipboard: one block holding a 16-bit length (little-endian)
// followed by that many text bytes, with the text's own hard and soft
// breaks. Empty (no block) until the first cut.
class clipboard {
 public:
  static constexpr std::size_t length_size = 2;

  bool empty() const { return !data_; }
  std::uint16_t length() const {
    return data_ ? little_endian::get16(std::span<const std::uint8_t>(data_.get(), length_size), 0) : 0;
  }
  const std::uint8_t* text() const { return data_ ? data_.get() + length_size : nullptr; }
  std::string_view view() const {
    return data_ ? std::string_view(reinterpret_cast<const char*>(text()), length())
                 : std::string_view();
  }
  // Takes a block of (length + 2) bytes already holding the length and
  // the text; the previous block is freed.
  void replace(block data) { data_ = std::move(data); }

 private:
  block data_;
};

// One screen cell: a code page 437 character and a PC attribute.
struct screen_cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const screen_cell&) const = default;
};

// A saved rectangle of the screen (both corners included), for
// restore_area. Empty (no cells) when the rectangle was off the screen.
struct screen_area {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<screen_cell> cells;
};

// Colour slots of the library's palette.
enum class colour_slot { normal = 0, frame = 1, highlight = 2 };

// Adapter codes the library reports.
constexpr int adapter_mono = 1;  // 25 rows only
constexpr int adapter_ega = 9;   // 43 rows
constexpr int adapter_vga = 11;  // 43 and 50 rows

// Input events. A character carries its byte; a command its number; a
// mouse event the buttons held after it (bit 0 left, bit 1 right), the
// buttons that changed with it and the screen cell.
enum class event_kind { character, command, mouse };
struct input_event {
  event_kind kind = event_kind::character;
  int value = 0;
  int buttons = 0;
  int changed = 0;
  int column = 0;
  int row = 0;

  static input_event character(std::uint8_t c) { return {event_kind::character, c}; }
  static input_event command(int n) { return {event_kind::command, n}; }
  static input_event mouse(int buttons, int changed, int column, int row) {
    return {event_kind::mouse, 0, buttons, changed, column, row};
  }
  bool operator==(const input_event&) const = default;
};

// The front of the input queue takes at least this many events.
constexpr std::size_t queue_depth = 256;

// Command numbers run from 0 to max_command - 1. The key table's context
// in which the editor binds its keys.
constexpr int max_command = 256;
constexpr int editor_context = 3;

// A command handler or the idle routine: no arguments, no result.
using routine = std::function<void()>;

// The commands the library delivers as events (one bit each). Commands
// with a handler run their handler whatever the set says.
using command_set = std::bitset<max_command>;

// Interior place and size of a framed window, in screen cells.
struct window_place {
  int top = 0, left = 0, height = 0, width = 0;
};

// The one-line prompt: two numbered texts (a title and the line before
// the field), a field `width` cells wide at a screen row and column (-1:
// placed by the library) holding up to `max_length` characters.
// `text` is the field's first content and, when accepted, the result.
// `accept` (optional) is asked when Enter is pressed; false keeps the
// prompt open. `pick` (optional, F3) may change the field.
struct prompt_request {
  int row = -1, column = -1;
  int width = 0;
  std::uint16_t title = 0;
  std::uint16_t text_number = 0;
  std::size_t max_length = 0;
  std::string text;
  std::function<bool(const std::string& field)> accept;
  std::function<void(std::string& field)> pick;
};

// A pick list in its own framed window: `width` and `height` of the
// interior at a screen row and column (-1: placed by the library).
struct pick_request {
  std::uint16_t title = 0;
  int row = -1, column = -1;
  int width = 40, height = 10;
  std::vector<std::string> items;
};

// Total and free bytes of a file system (known false when it cannot be
// asked).
struct disk_space {
  bool known = false;
  std::uint64_t total = 0;
  std::uint64_t free = 0;
};

// Answers of question(): 1 yes, 0 no, anything else cancelled.
constexpr int answer_yes = 1;
constexpr int answer_no = 0;
constexpr int answer_cancel = -1;
// Results of prompt(): 0 accepted, 1 cancelled.
constexpr int prompt_accepted = 0;
constexpr int prompt_cancelled = 1;

// Where the library puts a framed window of `height` x `width` interior
// cells (two more rows with a title; a longer title widens it) asked for
// at frame corner `top`, `left` (-1: centred) on a screen of `rows` rows
// whose top `reserved` rows are the library's: the interior's place, or
// height 0 when the window cannot be shown.
window_place place_window(int rows, int reserved, int top, int left, int height, int width,
                          std::string_view title);

class library {
 public:
  virtual ~library() = default;

  // --- Start and end.
  // The program's identification texts (version, name, title) and the
  // two 76-character banner lines, shown in the title box.
  virtual void set_program_texts(std::string /*version*/, std::string /*name*/,
                                 std::string /*title*/, std::string /*banner1*/,
                                 std::string /*banner2*/) {}
  // The file being edited, shown in the title box.
  virtual void set_file_name(std::string /*name*/) {}
  // The data file of message texts: the texts are compiled in, so opening
  // only remembers the name and a missing file is not an error.
  virtual void open_data_file(std::string /*name*/) {}
  virtual void close_data_file() {}
  // The routine run when the library ends the program after a fatal error.
  virtual void set_fatal_end(routine /*r*/) {}

  // --- Screen.
  // Takes the screen and draws the title box; call once, first.
  virtual void init_screen() {}
  virtual int screen_rows() const { return 25; }
  virtual int screen_columns() const { return 80; }
  virtual int video_mode() const { return 3; }
  virtual int adapter_code() const { return adapter_mono; }
  // Rows at the top the library keeps for itself (its title box).
  virtual int reserved_rows() const { return 3; }
  // The row around which message windows and prompts are placed: the
  // rows below the reserved ones, halved.
  int message_centre_row() const { return (screen_rows() - reserved_rows()) / 2; }
  // Text mode n (always 25 rows here); 0 when set.
  virtual int set_text_mode(int /*mode*/) { return 0; }
  // 43 or 50 rows (or any count the display shows); 0 when done. Also
  // records the count when it is the one the screen has.
  virtual int set_rows(int rows) { return rows == screen_rows() ? 0 : -1; }
  // The border colour and a raw video BIOS call: nothing to do on a
  // terminal; both report success.
  virtual void set_border_colour(int /*colour*/) {}
  virtual int bios_video(int /*function*/, int /*subfunction*/, int /*value*/) { return 0; }
  // Freezes and unfreezes updating of what is shown (nested).
  virtual void freeze() {}
  virtual void unfreeze() {}
  // Re-reads the screen's state (rows, cursor) after a change of mode;
  // redraws the title box.
  virtual void refresh_state() {}
  // Forgets every open window without restoring what lay under it.
  virtual void reset_windows() {}
  // One cell read or written; cells off the screen read as a blank in
  // 0x07 and ignore writes. The area, text and scroll calls below are
  // built on these two.
  virtual screen_cell cell(int row, int column) const = 0;
  virtual void put_cell(int row, int column, screen_cell c) = 0;
  virtual screen_area save_area(int top, int left, int bottom, int right);
  virtual void restore_area(const screen_area& area);
  // Text at a screen cell in an attribute, `length` cells (shorter texts
  // padded with blanks, longer ones cut; -1: the text's own length), cut
  // at the right edge.
  virtual void write_text(int row, int column, std::string_view text, std::uint8_t attr,
                          int length = -1);
  virtual void clear_area(int top, int left, int bottom, int right, std::uint8_t attr);
  // Scrolls the whole screen up one row; the bottom row blank in attr.
  virtual void scroll_up(std::uint8_t attr);
  virtual void set_cursor(int row, int column) = 0;
  virtual int cursor_row() const = 0;
  virtual int cursor_column() const = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual bool cursor_visible() const = 0;
  // The normal cursor shape (the only one on a terminal).
  virtual void reset_cursor_shape() {}
  // The palette: normal 0x07, frame 0x0B, highlight 0x70.
  virtual std::uint8_t colour(colour_slot slot) const {
    static constexpr std::uint8_t palette[] = {0x07, 0x0B, 0x70};
    return palette[static_cast<int>(slot)];
  }
  // The console colour adjusted for the display (monochrome mapping; a
  // colour display keeps it).
  virtual std::uint8_t adjust_colour(std::uint8_t attr) const { return attr; }
  // Console output through the C library, and output through the video
  // BIOS: both off here, so console text goes cell by cell into video
  // memory.
  virtual bool console_output() const { return false; }
  // True when the screen is shown on a terminal (not only in a file).
  virtual bool on_terminal() const { return false; }
  // The first screen row the display shows: a terminal shorter than the
  // screen shows its bottom rows.
  virtual int first_shown_row() const { return 0; }

  // --- Windows. A handle is positive; a failed open gives a negative one.
  // A framed window of `height` x `width` interior cells (two more rows
  // with a title) placed near `top`, `left`: moved up or left as far as it
  // must to stay between the title box and the help line, never over them
  // unless it is too tall. The interior is cleared in the normal colour.
  virtual int open_window(int top, int left, int height, int width, std::string_view title) = 0;
  virtual void activate_window(int /*handle*/) {}
  // The interior blank in the normal colour.
  virtual void clear_window(int handle);
  virtual void close_window(int handle) = 0;
  // The window's cursor at an interior position (the screen cursor goes
  // there while the window is active).
  virtual void set_window_cursor(int handle, int row, int column) = 0;
  // Interior place and size (all 0 for an unknown handle).
  virtual window_place window_at(int handle) const = 0;
  // True when the screen cell lies in the window's interior.
  bool inside_window(int handle, int row, int column) const {
    const window_place p = window_at(handle);
    return row >= p.top && row < p.top + p.height && column >= p.left && column < p.left + p.width;
  }
  // Text at an interior position, cut at the border.
  virtual void window_text(int handle, int row, int column, std::string_view text,
                           std::uint8_t attr);

  // --- Messages.
  // The error report: message number, DOS error value (the DOS number
  // standing for the failed call's error), severity, the message's
  // arguments, and the failed call's errno (0 for none), whose text the
  // report shows beside the DOS error.
  virtual void error_report(std::uint16_t number, int dos_error, int severity,
                            std::vector<message_arg> args, int system_error) = 0;
  void error_report(std::uint16_t number, int dos_error, int severity, std::vector<message_arg> args) {
    error_report(number, dos_error, severity, std::move(args), 0);
  }
  // A message window at a screen cell (row or column -1: placed by the
  // library); gives a handle for `close_message_window`.
  virtual int open_message_window(int row, int column, const message& m) = 0;
  virtual void close_message_window(int handle) = 0;
  // A message box (with a numbered title, 0 for none) that waits until the
  // user acknowledges it with a key.
  virtual void message_box(const message& m, std::uint16_t title = 0) = 0;
  // A question: Y yes (1), N no (0), Esc cancelled (-1); other keys are
  // ignored.
  virtual int question(const message& m) = 0;
  // The one-line prompt: 0 when accepted (req.text holds the field), 1
  // when cancelled.
  virtual int prompt(prompt_request& req) = 0;
  // A pick list: the index picked, -1 when cancelled or empty.
  virtual int pick_list(const pick_request& req) = 0;
  // Help topics pushed and popped around a box (F1 there shows the top).
  virtual void push_help(std::uint16_t /*topic*/) {}
  virtual void pop_help() {}
  // The numbered help text on the bottom row.
  virtual void help_line(std::uint16_t /*number*/) {}
  // Waits n seconds (the screen flushed first).
  virtual void wait_seconds(unsigned n) = 0;

  // --- Input.
  // The next event: the front of the queue, else the keyboard (after the
  // idle routine). A command with a handler runs its handler and is not
  // given; a command outside the enabled set is dropped.
  virtual input_event next_event() = 0;
  // Waits for "any key": a queued event, a key of any kind (one that no
  // command is bound to too) or the release that ends a click. No handler
  // runs and nothing of it reaches the text.
  virtual void wait_any_key() = 0;
  // True when an event is queued or a key can be read without waiting.
  virtual bool key_waiting() = 0;
  // Puts an event at the front of the queue (delivered next); false when
  // the queue is full.
  virtual bool push_event(const input_event& e) = 0;
  // Binds a key (a character or a negative scan code) to a command in a
  // context of the key table (one key, one command; a new binding
  // replaces the old).
  virtual void bind_key(int context, int key, int command) = 0;
  // A command's handler; installing replaces, withdrawing a command
  // without one does nothing. A handler may withdraw and reinstall itself
  // while it runs.
  virtual void install_handler(int command, routine r) = 0;
  virtual void withdraw_handler(int command) = 0;
  virtual bool has_handler(int command) const = 0;
  virtual command_set enabled_commands() const = 0;
  virtual void set_enabled_commands(const command_set& set) = 0;
  // The idle routine, run whenever the queue is empty and the library is
  // about to wait for input. Its own idle work is default_idle().
  virtual routine idle_routine() const = 0;
  virtual void set_idle_routine(routine r) = 0;
  virtual void default_idle() {}

  // --- Mouse.
  // Switches the library's mouse support off.
  virtual void mouse_off() = 0;
  virtual bool mouse_on() const { return false; }
  // Puts the pointer aside (no mouse reports) and brings it back.
  virtual void pointer_aside() {}
  virtual void pointer_back() {}

  // --- System.
  // Time of day in seconds since midnight.
  virtual long time_of_day() = 0;
  // Multitasker version (major * 256 + minor), 0 when none runs.
  virtual std::uint16_t multitasker_version() { return 0; }
  // Gives up the rest of the time slice (when a multitasker runs).
  virtual void yield_time() {}
  // Memory available, in bytes.
  virtual std::uint64_t free_memory() { return 0; }
  // Total and free space of the current directory's file system.
  virtual kwil::disk_space disk_space() { return {}; }
  // Runs a command line through the command interpreter, or an
  // interactive one when `command` is empty, after writing `intro` on the
  // terminal (its own mode, mouse reports off); takes the keyboard back
  // afterwards. The terminal keeps what the command wrote (console_echo
  // adds to it) until repaint() draws the whole screen again. 0 on
  // success, else the interpreter's completion code, -1 when it cannot be
  // started.
  virtual int run_command(const std::string& /*command*/, std::string_view /*intro*/) {
    return -1;
  }
  // Console text (code page 437, CR and LF) also written on the terminal
  // below what a command wrote, while its output is kept in view.
  virtual void console_echo(std::string_view /*text*/) {}
  // The whole screen drawn again (after a command; what it drew is unknown).
  virtual void repaint() {}
  // A short beep: a key that does nothing.
  virtual void beep() {}
  // A zero-filled block of n bytes, or nullptr when there is no memory.
  virtual block allocate(std::size_t n);

  // The clipboard, shared by every editing window of the run.
  kwil::clipboard& clipboard() { return clipboard_; }

 private:
  kwil::clipboard clipboard_;
};

}  // namespace dov::kwil
