// A library that shows nothing and records every call, for tests. Memory
// can be made to run out: every allocation above `max_allocation` bytes
// fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "editor/library.h"

namespace dov::kwil {

struct recorded_call {
  enum class kind { error_report, message_window, close_window, message_box, wait, mouse_off };
  kind what = kind::error_report;
  std::uint16_t number = 0;  // message number (0 for a literal text)
  std::string text;          // literal text of a message window or box
  int dos_error = 0;
  int severity = 0;
  std::vector<message_arg> args;
  int row = 0, column = 0;   // message window place
  int handle = 0;            // window opened or closed
  unsigned seconds = 0;      // wait
};

class recording_library : public library {
 public:
  void error_report(std::uint16_t number, int dos_error, int severity,
                    std::vector<message_arg> args) override;
  int open_message_window(int row, int column, const message& m) override;
  void close_message_window(int handle) override;
  void message_box(const message& m) override;
  void wait_seconds(unsigned n) override;
  long time_of_day() override { return clock; }
  void mouse_off() override;
  block allocate(std::size_t n) override;

  // The message numbers of the error reports and boxes, in order.
  std::vector<std::uint16_t> reported() const;
  // The windows opened and not closed.
  int open_windows() const { return open_windows_; }

  std::vector<recorded_call> calls;
  long clock = 0;
  std::size_t max_allocation = std::numeric_limits<std::size_t>::max();

 private:
  int next_handle_ = 1;
  int open_windows_ = 0;
};

}  // namespace dov::kwil
