// The Kyr mailbag, as Qwk2Kyr writes it and the reader's side takes it
// apart. The digit or letter of a name is the node (`node_name`).
//
// Bat%cMail.Kyr, lines ended by CR LF:
//   four header lines (`file_header_lines`); the third names the board:
//     "=   QWK2KYR * <board id, 8> * <description, 50>   ="
//   then entries, each ended by the line "=-=-=-=-=-=-=":
//     five head lines (`put_entry_head`), every value at column 11 or 50:
//       "      To:  <to, 25>  Message #:  <number, 7>[ <reference, 5> <Thread]"
//       "    From:  <from, 25>  Submitted:  <DD Mon YY  HH:MM:SS>"
//       " Subject:  <subject, 25>     Status:  Private|Public"
//       "Received:  Yes|No <blanks>       Group:  <area name, 23> (<area>)"
//       ""
//     then the body lines. A bulletin entry has the same head and ends its
//     body with "---" and `bulletin_trailer`.
// Mail%cIdx.Kyr: one 12-byte record per entry (`index_record`).
// Summary%c.Kyr: a heading line, then one `put_summary_line` per message.
// Areas%c.Kyr: "||" for area 0, then "<name, at most 16>|<name>|" for areas
//   1..255, no line end.
// Access%c.Kyr: 256 records of 7 bytes: '#' and three zero words.
// Bag_ID.Kyr: 8 characters, the last the node character.
// The echo log (named by the configuration): one `put_echo_line` a message.
//
// Text fields are copied as they stand, so a line end inside a field does
// not tell where a line ends; readers find the head by its labels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace dov::mailbag {

constexpr const char* mailbag_pattern = "Bat%cMail.Kyr";
constexpr const char* index_pattern = "Mail%cIdx.Kyr";
constexpr const char* summary_pattern = "Summary%c.Kyr";
constexpr const char* user_pattern = "User%c.Kyr";
constexpr const char* areas_pattern = "Areas%c.Kyr";
constexpr const char* access_pattern = "Access%c.Kyr";
constexpr const char* bag_id_name = "Bag_ID.Kyr";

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
// The area name shown in an entry's group field.
constexpr std::size_t group_name_length = 23;
// Areas 0..255 in the areas and access files.
constexpr std::size_t area_count = 256;
constexpr std::size_t area_short_name = 16;
constexpr std::size_t access_record_size = 7;
constexpr std::uint8_t access_record_mark = '#';
constexpr std::size_t bag_id_length = 8;

// A package file name with the node character in place of its '%c'
// ("User%c.Kyr" with node B gives "UserB.Kyr").
std::string node_name(const char* pattern, char node);

// ---- Index record ---------------------------------------------------------

// Mail%cIdx.Kyr record, little-endian:
//   0 2 message number   2 2 area   4 2 flags   6 2 reference
//   8 4 byte offset of the entry's first line in the mailbag (signed)
namespace index_record_layout {
constexpr std::size_t size = 12;
constexpr std::size_t number_offset = 0;
constexpr std::size_t area_offset = 2;
constexpr std::size_t flags_offset = 4;
constexpr std::size_t reference_offset = 6;
constexpr std::size_t entry_offset = 8;
// Flag bits: the message is addressed to the user; it has been read.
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

  bool operator==(const index_record&) const = default;
};
using index_bytes = std::array<std::uint8_t, index_record_layout::size>;
index_bytes encode_index(const index_record& r);
index_record decode_index(const index_bytes& b);
// The record in the first 12 bytes of `bytes`; nullopt when there are fewer.
std::optional<index_record> decode_index(std::string_view bytes);
// Every record of an index file's bytes, in file order; nullopt when the
// length is not a whole number of records.
std::optional<std::vector<index_record>> decode_index_file(std::string_view bytes);

// ---- Texts ----------------------------------------------------------------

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

// ---- File header ----------------------------------------------------------

constexpr std::size_t header_line_count = 4;
constexpr std::size_t header_board_line = 3;       // counted from 1
constexpr std::size_t header_prefix_length = 4;    // "=   "
constexpr std::string_view header_tag = "QWK2KYR";
// The same line of a mailbag that Pkt2Kyr made from FidoNet packets.
constexpr std::string_view fido_header_tag = "PKT2KYR";
constexpr std::size_t board_id_length = 8;
constexpr std::size_t board_description_length = 50;

std::array<std::string, header_line_count> file_header_lines(std::string_view board_id, std::string_view description);
// The banner line of the file header (79 characters).
std::string banner_line();

// How the reader's side takes the header: lines read with an 81-character
// limit (DOS text: CR dropped, 0x1A ends the file), the board line kept.
constexpr std::size_t header_read_limit = 81;
constexpr std::size_t board_text_limit = 25;

struct board_header {
  std::string board_id;    // second '*' field, trimmed, at most 8 characters
  std::string board_text;  // third '*' field cut to 25 characters, trimmed
};

// The board from the mailbag file's bytes. Empty (the mailbag cannot be
// answered) when the file has fewer than three lines, the third does not
// begin with "QWK2KYR" after its first four characters, it has fewer than
// three '*' fields, or the board identifier cannot name the reply files
// (see `board_id_usable`).
std::optional<board_header> parse_mailbag_header(std::string_view bytes);

// A board identifier that names "%s.Msg" and "%s.REP" as plain files and
// reaches an archiver as one argument that is not a switch: not empty, no
// blank or control character, none of / \ : * ? " < > |, not beginning
// with '-' or '.'.
bool board_id_usable(std::string_view id);

// ---- Entry head -----------------------------------------------------------

// The labels of the head lines and the columns their values start at.
constexpr std::string_view to_label = "      To:  ";
constexpr std::string_view number_label = "  Message #:  ";
constexpr std::string_view thread_mark = " <Thread";
constexpr std::string_view from_label = "    From:  ";
constexpr std::string_view date_label = "  Submitted:  ";
constexpr std::string_view subject_label = " Subject:  ";
constexpr std::string_view status_label = "     Status:  ";
constexpr std::string_view received_label = "Received:  ";
constexpr std::string_view group_label = " Group:  ";
constexpr std::size_t head_line_count = 5;
constexpr std::size_t value_column = 11;
constexpr std::size_t second_value_column = 50;
constexpr std::size_t number_width = 7;
constexpr std::string_view private_text = "Private", public_text = "Public";
constexpr std::string_view received_text = "Yes", not_received_text = "No ";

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
// Lines 1 to 5 of a bulletin entry, each with its line end: a private,
// received message of area 0 (`date_text` as bulletin_date_text gives it).
void put_bulletin_head(std::string& out, std::string_view user_name, unsigned counter, std::string_view sysop,
                       std::string_view date_text, std::string_view file_name, std::string_view area0_name);
// " \xFE DOV 1.00 \xFE " and the board description.
std::string bulletin_trailer(std::string_view description);

// An entry head read back from its first four lines (without line ends):
// the texts without the blanks that padded them.
struct parsed_head {
  std::string to, from, subject, date_text, area_name;
  unsigned number = 0;
  unsigned reference = 0;
  bool is_private = false;
  bool is_read = false;
  unsigned area = 0;

  bool operator==(const parsed_head&) const = default;
};
// Nullopt when a line lacks its labels where they belong (a field that
// held a line end, or lines that are no entry head). A bulletin's head
// reads as a private message of area 0.
std::optional<parsed_head> parse_entry_head(const std::array<std::string_view, 4>& lines);

// ---- Summary and echo log -------------------------------------------------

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

// ---- Areas, access, bag identifier ------------------------------------------

// Areas%c.Kyr from the names of areas 0..255 (area 0's is not written).
std::string areas_file_bytes(const std::array<std::string, area_count>& areas);
std::vector<std::uint8_t> access_file_bytes();
// The board identifier trimmed and cut to 7 characters ("DOV" and the
// version code when that is empty), padded with '_', and the node character.
std::string bag_id(std::string_view board_id, char node);

}  // namespace dov::mailbag
