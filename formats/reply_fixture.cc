/*
 * Each builder returns its bytes as a string and writes no file. The mailbag is appended line by
 * line, while a response record starts as a full-size zero buffer into which the fields are
 * stamped at their offsets. response_file joins such records with nothing between them, so record
 * n begins at n times the record size.
 */
#include "formats/reply_fixture.h"

#include <cstdio>

#include "platform/little_endian.h"
#include "formats/reply_record.h"
#include "formats/user_record.h"

namespace dov::fixture {

namespace {

// Overwrites in place, so the record keeps its length. Text that is too long is cut at `size` and
// leaves no NUL; shorter text leaves the zeros after it standing.
void put_text(std::string& bytes, std::size_t at, std::size_t size, const std::string& text) {
  for (std::size_t i = 0; i < size && i < text.size(); ++i) bytes[at + i] = text[i];
}

}  // namespace

std::string user_file(const user_entry& user) {
  const user_bytes bytes = user_file_bytes(user.name, {user.zone, user.net, user.node, user.point}, 30027);
  return std::string(bytes.begin(), bytes.end());
}

std::string mailbag_file(const std::string& board_id, const std::string& description) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "=-";
  text += "\r\n";
  std::string banner = "=   DOV v1.00 test mailbag";
  banner.resize(75, ' ');
  text += banner + "   =\r\n";
  char line[128];
  // Width and precision together pad or cut the identifier to 8 and the description to 50, so the
  // line is 14 + 8 + 3 + 50 + 4 = 79 characters and fits the buffer.
  std::snprintf(line, sizeof line, "=   QWK2KYR * %-8.8s * %-50.50s   =", board_id.c_str(), description.c_str());
  text += line;
  text += "\r\n=-=-=-=-=-=-=\r\n";
  text += "First entry of the mailbag\r\n";
  return text;
}

std::string response_record(const reply_entry& entry) {
  std::string bytes(reply::reply_record_size, '\0');
  little_endian::put16(bytes, reply::reply_number_offset, entry.number);
  little_endian::put16(bytes, reply::reply_reference_offset, entry.reference);
  little_endian::put16(bytes, reply::reply_conference_offset, entry.conference);
  little_endian::put16(bytes, reply::reply_flags_offset, entry.flags);
  put_text(bytes, reply::reply_addressee_offset, reply::reply_addressee_size, entry.to);
  put_text(bytes, reply::reply_subject_offset, reply::reply_subject_size, entry.subject);
  put_text(bytes, reply::reply_day_offset, reply::reply_date_size, entry.date);
  return bytes;
}

std::string response_file(const std::vector<reply_entry>& replies) {
  std::string bytes;
  for (const reply_entry& r : replies) bytes += response_record(r);
  return bytes;
}

}  // namespace dov::fixture
