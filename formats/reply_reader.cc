#include "formats/reply_reader.h"

#include <algorithm>
#include <cstdio>

#include "common/little_endian.h"
#include "formats/qwk_block.h"
#include "platform/dos_text.h"

namespace dov::kyr2rep {

namespace {

std::string text_field(std::string_view bytes, std::size_t at, std::size_t size) {
  std::string_view field = bytes.substr(at, size);
  const std::size_t nul = field.find('\0');
  if (nul != std::string_view::npos) field = field.substr(0, nul);
  return std::string(field);
}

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
  std::string bytes(reply_record_size, '\0');
  little_endian::put16(bytes, reply_number_offset, record.number);
  little_endian::put16(bytes, reply_reference_offset, record.reference);
  little_endian::put16(bytes, reply_conference_offset, record.conference);
  little_endian::put16(bytes, reply_flags_offset, record.flags);
  bytes.replace(reply_addressee_offset, std::min(record.addressee.size(), reply_addressee_size), record.addressee, 0,
                reply_addressee_size);
  bytes.replace(reply_subject_offset, std::min(record.subject.size(), reply_subject_size - 1), record.subject, 0,
                reply_subject_size - 1);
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
  for (std::size_t at = 0; at + reply_record_size <= bytes.size(); at += reply_record_size) {
    records.push_back(parse_reply_record(bytes.substr(at, reply_record_size)));
  }
  return records;
}

std::string reply_text_name(std::uint16_t number) { return std::to_string(number) + ".Msg"; }

std::string origin_text(const std::optional<std::string>& origin_file) {
  if (!origin_file) return default_origin;
  const std::string text = dos_text(*origin_file);
  piece_reader lines(text);
  const auto line = lines.next(origin_line_limit);
  if (!line) return {};
  std::string_view origin = *line;
  const std::size_t cut = origin.find_first_of(std::string_view("\n\0", 2));
  if (cut != std::string_view::npos) origin = origin.substr(0, cut);
  return std::string(origin);
}

std::string build_trailer(std::string_view origin, const sender_address& address, std::string_view board_id,
                          std::string_view version) {
  std::string trailer;
  trailer += static_cast<char>(qwk_block::line_end);
  trailer += "--- DOV ";
  trailer += version;
  trailer += static_cast<char>(qwk_block::line_end);

  char tail[48];
  if (address.zone == 0) {
    trailer += " \xFE K Y R \xFE ";
    std::snprintf(tail, sizeof tail, " (%.*s)", static_cast<int>(board_id.size()), board_id.data());
  } else {
    trailer += " * Origin: ";
    if (address.point == 0) {
      std::snprintf(tail, sizeof tail, " (KYR %u:%u/%u)", address.zone, address.net, address.node);
    } else {
      std::snprintf(tail, sizeof tail, " (KYR %u:%u/%u.%u)", address.zone, address.net, address.node,
                    address.point);
    }
  }
  std::string tail_text = tail;
  tail_text += static_cast<char>(qwk_block::line_end);
  const std::size_t room = origin_and_tail_limit - tail_text.size();
  trailer += origin.substr(0, room);
  trailer += tail_text;
  return trailer;
}

}  // namespace dov::kyr2rep
