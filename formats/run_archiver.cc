/*
 * Runs an archiver as a child program inside a window of its own and turns a failed result into
 * the text of a fatal error. run_archiver opens the window, waits for the child and lets
 * child_failure_text judge the result; an empty text means success.
 */
#include "formats/run_archiver.h"

#include <cstdio>

#include "common/fatal_error.h"
#include "common/window.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/screen.h"

namespace dov::archiver {

std::string child_failure_text(std::string_view program, const process::child_result& result) {
  // `program` need not end in a NUL, so its length goes to "%.*s".
  const int n = static_cast<int>(program.size());
  const char* p = program.data();
  char text[160];
  if (result.started) {
    if (result.completion == 0) return {};
    // The code is printed whole, not cut to a byte: 0x102 gives 258.
    std::snprintf(text, sizeof text, "'%.*s' returned an error code of %d.", n, p, result.completion);
  } else if (result.tail_too_long) {
    std::snprintf(text, sizeof text, "Command line for '%.*s' > 128, or environment > 32 kB", n, p);
  } else if (result.dos_error == process::dos_file_not_found) {
    std::snprintf(text, sizeof text, "'%.*s' was not found.", n, p);
  } else if (result.dos_error == process::dos_no_memory) {
    std::snprintf(text, sizeof text, "Not enough memory to execute '%.*s'.", n, p);
  } else {
    std::snprintf(text, sizeof text, "Error #%d trying to run '%.*s'", result.dos_error, n, p);
  }
  return text;
}

bool archiver_available(const std::string& program) { return !process::find_child(program).empty(); }

std::string name_on_disk(const std::string& path) {
  if (files::exists(path)) return files::resolve(path);
  const std::string dir = files::directory_part(path);
  // The directory keeps its letter case; only the file name is changed.
  return dir + ascii_upper(std::string_view(path).substr(dir.size()));
}

void run_archiver(const std::string& program, const std::string& switches, const std::string& packet,
                  const std::string& message_file, std::uint8_t screen_attribute, const std::string& directory) {
  // On 25 rows this gives rows 4 to 11.
  const int top = screen::rows() / 3 - 4;
  win::open(top, 0, screen::rows() / 3 + 3, 79, win::border_style::none, screen_attribute, screen_attribute);
  screen::set_cursor(top, 0);
  const process::child_result result = process::run_child_on(program, switches, {packet, message_file}, directory);
  const std::string failure = child_failure_text(program, result);
  if (!failure.empty()) fatal_error(error::cannot_execute, failure);
  win::close();
}

}  // namespace dov::archiver
