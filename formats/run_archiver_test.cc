/*
 * Checks the message for each way a child can fail, and the empty text for success, using results
 * built by hand so that no program is run.
 */
#include "formats/run_archiver.h"

#include <gtest/gtest.h>

namespace dov::archiver {
namespace {

TEST(ChildFailureText, EachKindOfFailure) {
  // A child that ran: only the completion code matters.
  auto started = [](int completion) {
    process::child_result r;
    r.started = true;
    r.completion = completion;
    return r;
  };
  // A child that never ran: `started` keeps its default, and the message depends on the other two
  // fields.
  auto refused = [](int dos_error, bool too_long) {
    process::child_result r;
    r.dos_error = dos_error;
    r.tail_too_long = too_long;
    return r;
  };
  const struct {
    process::child_result result;
    const char* expected;
  } cases[] = {
      {started(0), ""},
      {started(1), "'PKZip' returned an error code of 1."},
      {started(0x102), "'PKZip' returned an error code of 258."},
      {refused(process::dos_file_not_found, false), "'PKZip' was not found."},
      {refused(process::dos_no_memory, false), "Not enough memory to execute 'PKZip'."},
      {refused(process::dos_arg_list_too_big, true), "Command line for 'PKZip' > 128, or environment > 32 kB"},
      {refused(process::dos_bad_format, false), "Error #21 trying to run 'PKZip'"},
  };
  for (const auto& c : cases) EXPECT_EQ(child_failure_text("PKZip", c.result), c.expected);
}

}  // namespace
}  // namespace dov::archiver
