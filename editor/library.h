// What the editor takes from the shared run-time library: the numbered
// error report, message windows and boxes, the clock, memory, the mouse
// switch and the clipboard that outlives every editing window.
//
// The editor's code calls only this interface. The screen implementation
// comes with the editing window; `recording_library` records every call
// for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dov::kwil {

// A block of memory handed out by the library (zero-filled).
using block = std::unique_ptr<std::uint8_t[]>;

// One printf-style argument of a numbered message.
using message_arg = std::variant<long, std::string>;

// A text to show: a numbered message of the data file with its arguments,
// or, when `number` is 0, the literal text `text` (a printf pattern whose
// arguments are `args`).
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
  bool empty() const { return !data_; }
  std::uint16_t length() const {
    return data_ ? static_cast<std::uint16_t>(data_[0] | (data_[1] << 8)) : 0;
  }
  const std::uint8_t* text() const { return data_ ? data_.get() + 2 : nullptr; }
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

class library {
 public:
  virtual ~library() = default;

  // The error report: message number, DOS error value (the DOS number
  // standing for the failed call's error), severity, the message's
  // arguments.
  virtual void error_report(std::uint16_t number, int dos_error, int severity,
                            std::vector<message_arg> args) = 0;
  // A message window at a screen cell (row or column -1: placed by the
  // library); gives a handle for `close_message_window`.
  virtual int open_message_window(int row, int column, const message& m) = 0;
  virtual void close_message_window(int handle) = 0;
  // A message box that waits until the user acknowledges it.
  virtual void message_box(const message& m) = 0;
  // Waits n seconds.
  virtual void wait_seconds(unsigned n) = 0;
  // Time of day in seconds since midnight.
  virtual long time_of_day() = 0;
  // Switches the library's mouse support off.
  virtual void mouse_off() = 0;
  // A zero-filled block of n bytes, or nullptr when there is no memory.
  virtual block allocate(std::size_t n);

  // The clipboard, shared by every editing window of the run.
  kwil::clipboard& clipboard() { return clipboard_; }

 private:
  kwil::clipboard clipboard_;
};

}  // namespace dov::kwil
