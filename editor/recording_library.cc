#include "editor/recording_library.h"

#include <utility>

namespace dov::kwil {

void recording_library::error_report(std::uint16_t number, int dos_error, int severity,
                                     std::vector<message_arg> args) {
  recorded_call c;
  c.what = recorded_call::kind::error_report;
  c.number = number;
  c.dos_error = dos_error;
  c.severity = severity;
  c.args = std::move(args);
  calls.push_back(std::move(c));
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
  calls.push_back(c);
  return c.handle;
}

void recording_library::close_message_window(int handle) {
  recorded_call c;
  c.what = recorded_call::kind::close_window;
  c.handle = handle;
  --open_windows_;
  calls.push_back(std::move(c));
}

void recording_library::message_box(const message& m) {
  recorded_call c;
  c.what = recorded_call::kind::message_box;
  c.number = m.number;
  c.text = m.text;
  c.args = m.args;
  calls.push_back(std::move(c));
}

void recording_library::wait_seconds(unsigned n) {
  recorded_call c;
  c.what = recorded_call::kind::wait;
  c.seconds = n;
  calls.push_back(std::move(c));
}

void recording_library::mouse_off() {
  recorded_call c;
  c.what = recorded_call::kind::mouse_off;
  calls.push_back(std::move(c));
}

block recording_library::allocate(std::size_t n) {
  if (n > max_allocation) return nullptr;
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

}  // namespace dov::kwil
