// The one way a program of the package stops when it cannot go on.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace dov {

constexpr int error_code_count = 27;  // codes 0..26

// The codes of the table by what they say, for the callers of fatal_error.
namespace error {
enum code : int {
  cannot_open = 1,           // "I cannot open file ..."
  cannot_read = 2,           // "I cannot read file ..."
  cannot_write = 3,          // "I cannot write to file ..."
  no_memory = 4,             // "I cannot allocate sufficient memory."
  name_too_long = 5,         // "I cannot cope with filenames larger than 80 chars."
  no_directory = 6,          // "Directory not specified or does not exist."
  illegal_field_type = 7,    // "Illegal field type in file ..."
  wrong_destination = 8,     // "Wrong destination address in packet ..."
  no_areas = 9,              // "Cannot find any areas listed in file ..."
  no_name_line = 14,         // "Cannot find proper 'Name' line in file ..."
  no_address_line = 15,      // "Cannot find proper 'Address' line in file ..."
  no_pointnet_line = 16,     // "Cannot find proper 'Pointnet' line in file ..."
  no_area_line = 17,         // "'Area' line not found or improper format in file ..."
  wrong_packet_version = 18, // "Incorrect FidoNet packet version (only version 2!) ..."
  no_node_line = 19,         // "'Node' line not found or improper format in file ..."
  cannot_execute = 20,       // "Cannot find, open, or execute ..."
  wrong_argument_count = 21, // "Incorrect number of arguments at program start."
  message_limit = 22,        // "Number of messages exceeds %u.  Restart at file ..."
  not_allowed_to_write = 23, // "Not allowed to write to existing file ..." (another run holds the directory)
  not_a_reply_packet = 24,   // "File is not a KYR reply packet ..."
  no_disk_space = 25,        // "Insufficient free diskspace to convert file ..."
  unspecified = 26,          // "Not specified error."
};
}  // namespace error

// The message table, as stored (code 22 is a format with one %u); codes
// outside 0..26 give the text of 26.
const char* error_message(int code);

// A detail of `path` followed by `hint` (" (QWK: use Kyr2Rep)"): the path
// when both fit the box's line, else `short_name` (a detail too long for
// the line is not shown at all).
std::string detail_with_hint(std::string_view path, std::string_view short_name, std::string_view hint);

// Closes the open files, blanks the screen to screen_attribute (unless
// started by the reader), shows the numbered error box, waits 54 ticks when
// started by the reader, leaves the cursor at row rows-3 and ends the
// program with status `code` (0 for code 22; codes outside 0..26 as 26).
// The output of a unit of work not yet committed is rolled back on the
// way out (platform/unit_of_work.h).
// Without a terminal and without DOV_VIDEO the three lines also go to
// standard error.
[[noreturn]] void fatal_error(int code, std::string_view detail);
// The same for a failed system call: its errno's text follows the three
// lines on standard error (and on the terminal's normal screen) as
// "System error: No space left on device"; the box is as above.
[[noreturn]] void fatal_error(int code, std::string_view detail, int system_error);

// Runs `work`: memory that cannot be had on the way (a low limit on it)
// ends the run with error 4, never a crash.
template <class Work>
decltype(auto) ending_on_no_memory(Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    fatal_error(error::no_memory, "");
  }
}

// The three texts of the box for a code and detail ("" where a line stays
// blank because it is too long or the code has none).
struct error_box_texts {
  std::string first, second, third;
};
error_box_texts error_box_lines(int code, std::string_view detail, std::uint16_t message_limit);

}  // namespace dov
