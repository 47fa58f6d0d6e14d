// "Response.Kyr", the reader's list of replies: one 157-byte record a
// reply, no file header, numbers little-endian.
//     0   2  reply number (its text is "%u.Msg")
//     2   2  reference: the message answered, 0 for none
//     4   2  conference
//     6   2  flags (bit 0: private)
//     8   2  not used
//    10  25  addressee, ended by a NUL when shorter
//    35  71  subject, ended by a NUL when shorter
//   106  20  date "dd Mmm yy  hh:mm:ss" and its NUL
//   126  31  not used, zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dov::reply {

constexpr const char* response_file_name = "Response.Kyr";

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

}  // namespace dov::reply
