/*
 * Shows a numbered error on whatever output there is and ends the program. error_box_lines turns a
 * code and detail into three texts, and fatal_error sends the same three to the box, to standard
 * error when there is no screen, and to the lines left on the terminal. The order matters: streams
 * are flushed and the box is drawn first, lines are handed over before screen::finish(), and
 * std::exit comes last.
 */
#include "common/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/run_state.h"
#include "common/window.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace dov {
namespace {

// Indexed by code, so the order of the entries must follow the numbers in error::code; a code goes
// through normal_code before it is used as an index.
const char* const messages[error_code_count] = {
    "Normal ending",
    "I cannot open file ...",
    "I cannot read file ...",
    "I cannot write to file ...",
    "I cannot allocate sufficient memory.",
    "I cannot cope with filenames larger than 80 chars.",
    "Directory not specified or does not exist.",
    "Illegal field type in file ...",
    "Wrong destination address in packet ...",
    "Cannot find any areas listed in file ...",
    "Cannot find proper 'To:' line in file ...",
    "Cannot find proper 'From:' line in file ...",
    "Cannot find proper 'Subject:' line in file ...",
    "Cannot find proper 'Received:' line in file ...",
    "Cannot find proper 'Name' line in file ...",
    "Cannot find proper 'Address' line in file ...",
    "Cannot find proper 'Pointnet' line in file ...",
    "'Area' line not found or improper format in file ...",
    "Incorrect FidoNet packet version (only version 2!) ...",
    "'Node' line not found or improper format in file ...",
    "Cannot find, open, or execute ...",
    "Incorrect number of arguments at program start.",
    "Number of messages exceeds %u.  Restart at file ...",
    "Not allowed to write to existing file ...",
    "File is not a KYR reply packet ...",
    "Insufficient free diskspace to convert file ...",
    "Not specified error.",
};

const char* const directory_hint = "Use the parameter /s<dir> to point to an existing directory.";
const char* const unspecified_hint = "(You're on your own with this one...)";

// The error box: 5 rows by 61 columns, centred, border and interior 0x4F.
constexpr int box_height = 5;
constexpr int box_width = 61;
constexpr int box_interior = box_width - 2;
constexpr std::uint8_t box_attr = 0x4F;
constexpr std::uint8_t heading_attr = 0x4E;
constexpr unsigned reader_wait_ticks = 54;

int normal_code(int code) { return code < 0 || code >= error_code_count ? error::unspecified : code; }

// A line longer than the interior is not shown at all.
std::string fitted(std::string text) { return text.size() > box_interior ? std::string() : text; }

void put_centred(int row, const std::string& text, std::uint8_t attr) {
  if (text.empty()) return;
  // Row and column count from inside the border. With 59 columns, a 46-character text starts at 29
  // - 23 = 6; fitted() has capped the length at 59, so the column does not fall below 0.
  const int col = box_interior / 2 - static_cast<int>(text.size()) / 2;
  win::put_text(row, col, text, attr);
}

}  // namespace

const char* error_message(int code) { return messages[normal_code(code)]; }

error_box_texts error_box_lines(int code, std::string_view detail, std::uint16_t message_limit) {
  code = normal_code(code);
  error_box_texts t;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "Sorry, it seems like something went wrong [%d]:", code);
  t.first = fitted(buffer);
  // The message of the limit is a format with one %u.
  if (code == error::message_limit) {
    // Only this entry is used as a format. Even with 65535 it comes to 54 characters, so it fits
    // the line.
    std::snprintf(buffer, sizeof buffer, messages[error::message_limit], static_cast<unsigned>(message_limit));
    t.second = fitted(buffer);
  } else {
    t.second = fitted(messages[code]);
  }
  switch (code) {
    case error::no_memory:
    case error::name_too_long:
      break;  // the detail is ignored
    case error::no_directory:
      t.third = fitted(directory_hint);  // 60 characters: never shown
      break;
    case error::unspecified:
      t.third = fitted(unspecified_hint);
      break;
    default:
      t.third = fitted(std::string(detail));
  }
  return t;
}

// short_name is not measured, so a pair that is still too long is dropped later by fitted().
std::string detail_with_hint(std::string_view path, std::string_view short_name, std::string_view hint) {
  return std::string(path.size() + hint.size() <= box_interior ? path : short_name) + std::string(hint);
}

// 0 means no system error, so no reason line is made.
void fatal_error(int code, std::string_view detail) { fatal_error(code, detail, 0); }

void fatal_error(int code, std::string_view detail, int system_error) {
  const run_state& r = run();
  // Every stream's buffer is written out now; exit() closes them.
  std::fflush(nullptr);

  // In reader mode the box is laid over the screen as it stands.
  if (!r.started_by_reader) win::blank_screen(r.screen_attribute);

  const int rows = screen::rows();
  // With 25 rows the box takes rows 10 to 14.
  const int top = (rows - box_height) / 2;
  const int left = (screen::columns - box_width) / 2;
  const bool box_open = win::open(top, left, top + box_height - 1, left + box_width - 1,
                                  win::border_style::double_top, box_attr, box_attr);
  // Normalised here as well because the exit status uses it: 30 ends the program with 26.
  code = normal_code(code);
  const error_box_texts t = error_box_lines(code, detail, r.message_limit);
  if (box_open) {
    put_centred(0, t.first, heading_attr);
    put_centred(1, t.second, box_attr);
    put_centred(2, t.third, box_attr);
    // Waits only when a box was opened and there is something to see.
    if (r.started_by_reader) clock::wait_ticks(reader_wait_ticks);
  }

  screen::set_cursor(rows - 3, 0);
  win::show_cursor();

  const std::string reason = system_error != 0 ? std::string("System error: ") + std::strerror(system_error) : "";
  // A script without a screen still learns what went wrong.
  if (!screen::has_output()) {
    // All three lines are printed, an empty one as a blank line, whereas the loop below skips
    // empty ones.
    std::fprintf(stderr, "%s\n%s\n%s\n", t.first.c_str(), t.second.c_str(), t.third.c_str());
    if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
  }
  // On a terminal the box's lines stay in view after the screen is gone.
  for (const std::string* line : {&t.first, &t.second, &t.third, &reason})
    if (!line->empty()) screen::leave_line(*line);

  screen::finish();
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run
  // on this path.
  std::exit(code == error::message_limit ? 0 : code);  // the limit ends the run normally
}

}  // namespace dov
