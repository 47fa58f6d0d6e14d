// The texts and records of the mailbag: the file header and entries of
// Bat%cMail.Kyr, the 12-byte records of Mail%cIdx.Kyr, the lines of
// Summary%c.Kyr and of the echo log. Lines are given without line ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace dov::qwk {

constexpr const char* mailbag_pattern = "Bat%cMail.Kyr";
constexpr const char* index_pattern = "Mail%cIdx.Kyr";
constexpr const char* summary_pattern = "Summary%c.Kyr";
constexpr std::string_view entry_end = "=-=-=-=-=-=-=";
constexpr std::string_view bulletin_rule = "---";
constexpr std::string_view summary_heading = "Messages that you selected to read";
constexpr std::string_view line_end = "\r\n";
// Shown in place of a month number outside 1..12.
constexpr const char* unknown_month = "???";
// The name fields of an entry head (to, from, subject) and of the user.
constexpr std::size_t name_field_length = 25;
// "DD Mon YY  HH:MM:SS", the date of an entry head.
constexpr std::size_t date_text_length = 19;

// A package file name with the node character in place of its '%c'
// ("User%c.Kyr" with node B gives "UserB.Kyr").
std::string node_name(const char* pattern, char node);

// Index record, little-endian:
//   0 2 message number   2 2 area   4 2 flags   6 2 reference
//   8 4 byte offset of the entry's first line in the mailbag (signed)
namespace index_record_layout {
constexpr std::size_t size = 12;
constexpr std::size_t area_offset = 2;
constexpr std::size_t flags_offset = 4;
constexpr std::uint16_t to_user = 0x0001;
constexpr std::uint16_t already_read = 0x4000;
// A mailbag holds at most this many entries (the reader counts them in 16
// bits), whatever the message limit says.
constexpr std::uint32_t max_entries = 65535;
}  // namespace index_record_layout

struct index_record {
  std::uint16_t number = 0;
  std::uint16_t area = 0;
  std::uint16_t flags = 0;
  std::uint16_t reference = 0;
  std::int32_t offset = 0;
};
std::array<std::uint8_t, index_record_layout::size> encode_index(const index_record& r);

// The texts are appended to `out`, so one buffer serves a whole entry.

// "%-W.Ws": the text up to a zero byte, cut or blank-padded to `width`.
void put_fixed(std::string& out, std::string_view text, std::size_t width);
std::string fixed(std::string_view text, std::size_t width);
// "%.Ns": the text up to a zero byte, cut to at most `n`.
void put_at_most(std::string& out, std::string_view text, std::size_t n);
// "%-Wu": a number, blank-padded to `width`.
void put_number_left(std::string& out, unsigned n, std::size_t width);
// Every 0x1A, 0x0D and 0x0A from `from` on made '*'.
void star_from(std::string& out, std::size_t from);

const char* month_name(unsigned month);
// "DD Mon YY  HH:MM:00": the day, the month's name, the year and "HH:MM",
// each text cut or blank-padded to its columns.
std::array<char, date_text_length> entry_date(std::string_view day, unsigned month, std::string_view year,
                                              std::string_view hour_minute);
// The same from a file's last-written date and time.
std::string bulletin_date_text(const files::dos_time& t);

std::array<std::string, 4> file_header_lines(std::string_view board_id, std::string_view description);
// The banner line of the file header (79 characters).
std::string banner_line();

// The addressee field, as a 25-character text, equals the user name when
// letters are compared without regard to case.
bool addressed_to_user(std::string_view to, std::string_view user_name);

// The fields of a message entry's head. Texts are taken up to a zero byte
// and cut or blank-padded to their columns; the views must outlive the call.
struct entry_head {
  std::string_view to, from, subject;  // 25 columns each
  std::string_view date_text;          // 19 columns, as entry_date() gives it
  unsigned number = 0;
  unsigned reference = 0;              // 0 when the message answers none
  bool is_private = false;
  bool is_read = false;                // "Received: Yes"
  std::string_view area_name;          // at most 23 characters shown
  unsigned area = 0;
};

// Lines 1 to 5 of a message entry, each with its line end.
void put_entry_head(std::string& out, const entry_head& e);
// Lines 1 to 5 of a bulletin entry, each with its line end.
void put_bulletin_head(std::string& out, std::string_view user_name, unsigned counter, std::string_view sysop,
                       std::string_view date_text, std::string_view file_name, std::string_view area0_name);
// " \xFE DOV 1.00 \xFE " and the board description.
std::string bulletin_trailer(std::string_view description);

// A summary line and an echo log line, without line end.
void put_summary_line(std::string& out, unsigned number, std::string_view area_name, std::string_view from,
                      std::string_view subject);
void put_echo_line(std::string& out, std::string_view area_name, std::string_view date_text, std::string_view to,
                   std::string_view from, std::string_view subject);

// The same texts as values, for callers that want single lines.
std::array<std::string, 4> entry_head_lines(const entry_head& e);
std::string summary_line(unsigned number, std::string_view area_name, std::string_view from,
                         std::string_view subject);
std::string echo_line(std::string_view area_name, std::string_view date_text, std::string_view to,
                      std::string_view from, std::string_view subject);
std::string starred(std::string text);

}  // namespace dov::qwk
