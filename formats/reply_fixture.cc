#include "formats/reply_fixture.h"

#include <cstdio>

#include "common/little_endian.h"
#include "formats/reply_reader.h"
#include "formats/user_record.h"

namespace dov::kyr2rep::fixture {

namespace {

void put_text(std::string& bytes, std::size_t at, std::size_t size, const std::string& text) {
  for (std::size_t i = 0; i < size && i < text.size(); ++i) bytes[at + i] = text[i];
}

}  // namespace

std::string user_file(const user_entry& user) {
  namespace layout = dov::user_record;
  std::string bytes(layout::size, '\0');
  std::string name = user.name.substr(0, layout::name_length);
  name.resize(layout::name_length, ' ');
  put_text(bytes, layout::name, layout::name_length, name);
  put_text(bytes, layout::tag, layout::tag_length, "A100");
  little_endian::put16(bytes, layout::point_net, 30027);
  little_endian::put16(bytes, layout::zone, user.zone);
  little_endian::put16(bytes, layout::net, user.net);
  little_endian::put16(bytes, layout::node, user.node);
  little_endian::put16(bytes, layout::point, user.point);
  return bytes;
}

std::string mailbag_file(const std::string& board_id, const std::string& description) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "=-";
  text += "\r\n";
  std::string banner = "=   DOV v1.00 test mailbag";
  banner.resize(75, ' ');
  text += banner + "   =\r\n";
  char line[128];
  std::snprintf(line, sizeof line, "=   QWK2KYR * %-8.8s * %-50.50s   =", board_id.c_str(), description.c_str());
  text += line;
  text += "\r\n=-=-=-=-=-=-=\r\n";
  text += "First entry of the mailbag\r\n";
  return text;
}

std::string response_record(const reply_entry& reply) {
  std::string bytes(reply_record_size, '\0');
  little_endian::put16(bytes, reply_number_offset, reply.number);
  little_endian::put16(bytes, reply_reference_offset, reply.reference);
  little_endian::put16(bytes, reply_conference_offset, reply.conference);
  little_endian::put16(bytes, reply_flags_offset, reply.flags);
  put_text(bytes, reply_addressee_offset, reply_addressee_size, reply.to);
  put_text(bytes, reply_subject_offset, reply_subject_size, reply.subject);
  put_text(bytes, reply_day_offset, 20, reply.date);
  return bytes;
}

std::string response_file(const std::vector<reply_entry>& replies) {
  std::string bytes;
  for (const reply_entry& r : replies) bytes += response_record(r);
  return bytes;
}

}  // namespace dov::kyr2rep::fixture
