#include "formats/reply_fixture.h"

#include <algorithm>
#include <cstdio>

#include "formats/reply_record.h"
#include "formats/user_record.h"

namespace dov::fixture {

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
  std::snprintf(line, sizeof line, "=   QWK2KYR * %-8.8s * %-50.50s   =", board_id.c_str(), description.c_str());
  text += line;
  text += "\r\n=-=-=-=-=-=-=\r\n";
  text += "First entry of the mailbag\r\n";
  return text;
}

std::string response_record(const reply_entry& reply) {
  reply::reply_record r;
  r.number = reply.number;
  r.reference = reply.reference;
  r.conference = reply.conference;
  r.flags = reply.flags;
  r.addressee = reply.to;
  r.subject = reply.subject;
  // "dd Mmm yy  hh:mm:ss"
  const std::string date = reply.date + std::string(reply::reply_date_size, ' ');
  std::copy_n(date.begin(), 2, r.day);
  std::copy_n(date.begin() + 3, 3, r.month);
  std::copy_n(date.begin() + 7, 2, r.year);
  std::copy_n(date.begin() + 11, 5, r.time);
  return reply::encode_reply_record(r);
}

std::string response_file(const std::vector<reply_entry>& replies) {
  std::string bytes;
  for (const reply_entry& r : replies) bytes += response_record(r);
  return bytes;
}

}  // namespace dov::fixture
