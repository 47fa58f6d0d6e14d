/*
 * Turns reply records into structs and back using the offsets of the header. parse_responses cuts
 * the file into 157-byte pieces and hands each to parse_reply_record; encode_reply_record fills a
 * zeroed buffer of that size. The two directions are not exact inverses: seconds, the last byte of
 * a full subject and the bytes not in use are lost on the way through.
 */
#include "formats/reply_record.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace dov::reply {

namespace {

// A text that fills its field has no NUL, so the field's size is the other limit.
std::string text_field(std::string_view bytes, std::size_t at, std::size_t size) {
  std::string_view field = bytes.substr(at, size);
  const std::size_t nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return std::string(field);
}

// The array's own size sets how many characters are copied, and no NUL is added. Nothing checks
// the length of `bytes`, so it must hold the whole field.
template <std::size_t n>
void copy_chars(char (&to)[n], std::string_view bytes, std::size_t at) {
  for (std::size_t i = 0; i < n; ++i) to[i] = bytes[at + i];
}

}  // namespace

reply_record parse_reply_record(std::string_view bytes) {
  reply_record r;
  r.number = little_endian::get16(bytes, reply_number_offset);
  r.reference = little_endian::get16(bytes, reply_reference_offset);
  r.conference = little_endian::get16(bytes, reply_conference_offset);
  r.flags = little_endian::get16(bytes, reply_flags_offset);
  r.addressee = text_field(bytes, reply_addressee_offset, reply_addressee_size);
  r.subject = text_field(bytes, reply_subject_offset, reply_subject_size);
  copy_chars(r.day, bytes, reply_day_offset);
  copy_chars(r.month, bytes, reply_month_offset);
  copy_chars(r.year, bytes, reply_year_offset);
  copy_chars(r.time, bytes, reply_time_offset);
  return r;
}

std::string encode_reply_record(const reply_record& record) {
  // The zeros serve as the texts' NULs and as the bytes not in use, so only the fields need
  // writing.
  std::string bytes(reply_record_size, '\0');
  little_endian::put16(bytes, reply_number_offset, record.number);
  little_endian::put16(bytes, reply_reference_offset, record.reference);
  little_endian::put16(bytes, reply_conference_offset, record.conference);
  little_endian::put16(bytes, reply_flags_offset, record.flags);
  // The count removed equals the count put in, which keeps the string at 157 bytes; otherwise the
  // fields behind it would shift. An addressee may fill all 25 bytes.
  bytes.replace(reply_addressee_offset, std::min(record.addressee.size(), reply_addressee_size), record.addressee, 0,
                reply_addressee_size);
  // One byte less than the field, so the subject always keeps its NUL: 71 characters are written
  // as 70.
  bytes.replace(reply_subject_offset, std::min(record.subject.size(), reply_subject_size - 1), record.subject, 0,
                reply_subject_size - 1);
  // 19 blanks, into which the parts go at 0, 3, 7, 11 and 16; the blanks between them remain. The
  // lengths are passed because the char arrays have no NUL.
  std::string date(reply_date_size - 1, ' ');
  date.replace(reply_day_offset - reply_day_offset, 2, record.day, 2);
  date.replace(reply_month_offset - reply_day_offset, 3, record.month, 3);
  date.replace(reply_year_offset - reply_day_offset, 2, record.year, 2);
  date.replace(reply_time_offset - reply_day_offset, 5, record.time, 5);
  date.replace(reply_time_offset + 5 - reply_day_offset, 3, ":00");
  bytes.replace(reply_day_offset, date.size(), date);
  return bytes;
}

std::vector<reply_record> parse_responses(std::string_view bytes) {
  std::vector<reply_record> records;
  records.reserve(bytes.size() / reply_record_size);
  // The whole record must fit: with 400 bytes the third would end at 471, so two are returned.
  for (std::size_t at = 0; at + reply_record_size <= bytes.size(); at += reply_record_size) {
    records.push_back(parse_reply_record(bytes.substr(at, reply_record_size)));
  }
  return records;
}

std::string reply_text_name(std::uint16_t number) { return std::to_string(number) + ".Msg"; }

}  // namespace dov::reply
