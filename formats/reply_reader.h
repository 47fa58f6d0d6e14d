// The reader's reply files: "Response.Kyr" (one 157-byte record a reply),
// the reply texts "%u.Msg" and "Origin.Kyr", and the closing lines built
// from the origin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dov::kyr2rep {

constexpr const char* response_file_name = "Response.Kyr";
constexpr const char* origin_file_name = "Origin.Kyr";

// "Response.Kyr" record, little-endian, no file header.
constexpr std::size_t reply_record_size = 157;
constexpr std::size_t reply_number_offset = 0;
constexpr std::size_t reply_reference_offset = 2;
constexpr std::size_t reply_conference_offset = 4;
constexpr std::size_t reply_flags_offset = 6;
constexpr std::size_t reply_addressee_offset = 10;
constexpr std::size_t reply_addressee_size = 25;
constexpr std::size_t reply_subject_offset = 35;
constexpr std::size_t reply_subject_size = 71;
constexpr std::size_t reply_day_offset = 106;      // two characters
constexpr std::size_t reply_month_offset = 109;    // three letters
constexpr std::size_t reply_year_offset = 113;     // two characters
constexpr std::size_t reply_time_offset = 117;     // "hh:mm"
constexpr std::uint16_t reply_flag_private = 0x0001;

struct reply_record {
  std::uint16_t number = 0;
  std::uint16_t reference = 0;
  std::uint16_t conference = 0;
  std::uint16_t flags = 0;
  std::string addressee;  // up to the NUL or the end of its 25 bytes
  std::string subject;    // up to the NUL or the end of its 71 bytes
  char day[2] = {' ', ' '};
  char month[3] = {' ', ' ', ' '};
  char year[2] = {' ', ' '};
  char time[5] = {' ', ' ', ' ', ' ', ' '};
};

// One record from exactly 157 bytes.
reply_record parse_reply_record(std::string_view bytes);
// The 157 bytes of a record, as the reader writes them: the texts ended by
// a NUL where they are shorter than their field, the date and time as
// "dd Mmm yy  hh:mm:00", the bytes no one reads zero.
std::string encode_reply_record(const reply_record& record);
constexpr std::size_t reply_date_size = 20;  // the text and its NUL

// Every whole record of the file's bytes, in file order (a partial record
// at the end is ignored).
std::vector<reply_record> parse_responses(std::string_view bytes);

// The name of a reply's text file: "%u.Msg".
std::string reply_text_name(std::uint16_t number);

constexpr std::size_t origin_line_limit = 67;
constexpr const char* default_origin = "'One-for-All'!";
constexpr std::size_t origin_and_tail_limit = 68;

// The origin text: the first line of "Origin.Kyr" (its bytes), at most 67
// characters, without its line end; empty when the file holds no line; the
// default origin when the file could not be opened (nullopt).
std::string origin_text(const std::optional<std::string>& origin_file);

struct sender_address {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// The closing lines appended to every reply (at most 93 bytes): an empty
// line, the tear line "--- DOV <version>" and the origin line, each ended
// by 0xE3.
std::string build_trailer(std::string_view origin, const sender_address& address, std::string_view board_id,
                          std::string_view version);

}  // namespace dov::kyr2rep
