/*
 * Turns plain structs into the bytes of a QWK packet and writes them into a directory.
 * write_packet drives the rest: control_dat joins text lines, messages_dat puts a producer block
 * before the messages, and write_file stores the result. The builders only return strings, so a
 * test can alter the bytes before storing them. A failed time change is a false from
 * set_modification_time, which write_packet turns into an exception.
 */
#include "tests/support/qwk_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "platform/little_endian.h"

namespace dov::test {

namespace {

// A text field: the value cut to `width` and padded with spaces.
void put_field(std::string& block, std::size_t offset, std::size_t width, const std::string& value) {
  // Overwrites in place and never grows the block, so offset + width must lie within it. With
  // width 5, "9:05" becomes "9:05 " and "13:45:10" becomes "13:45".
  for (std::size_t i = 0; i < width; ++i) block[offset + i] = i < value.size() ? value[i] : ' ';
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

std::string control_dat(const qwk_control& c) {
  std::vector<std::string> lines = {
      c.board_name, c.city, c.phone, c.sysop, c.serial_and_id, c.packet_date,
      c.user_name, c.menu_file, c.line9, c.message_count,
      c.conference_count ? *c.conference_count
                         : std::to_string(static_cast<long>(c.conferences.size()) - 1)};
  for (const qwk_conference& conf : c.conferences) {
    lines.push_back(std::to_string(conf.number));
    lines.push_back(conf.name);
  }
  lines.push_back(c.welcome_file);
  lines.push_back(c.news_file);
  lines.push_back(c.goodbye_file);
  lines.insert(lines.end(), c.extra_lines.begin(), c.extra_lines.end());

  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || c.end_last_line) text += c.line_end;
  }
  return text;
}

std::string qwk_body(const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) {
    body += line;
    body += qwk_line_end;
  }
  return body;
}

std::size_t qwk_block_count(const qwk_message& message) {
  // Rounds the body up to whole blocks and adds one for the header: 0 bytes give 1, 128 give 2 and
  // 129 give 3.
  return 1 + (message.body.size() + qwk_block::size - 1) / qwk_block::size;
}

std::string qwk_header_block(const qwk_message& m) {
  namespace h = qwk_block;
  std::string block(h::size, ' ');
  block[h::status] = m.status;
  put_field(block, h::number, 7, m.number);
  put_field(block, h::date, 8, m.date);
  put_field(block, h::time, 5, m.time);
  put_field(block, h::to, 25, m.to);
  put_field(block, h::from, 25, m.from);
  put_field(block, h::subject, 25, m.subject);
  put_field(block, h::password, 12, m.password);
  put_field(block, h::reference, 8, m.reference);
  // A given block_count changes only this text; messages_dat still lays out the real number of
  // blocks, so the two can be made to disagree.
  put_field(block, h::blocks, h::blocks_length,
            m.block_count ? *m.block_count : std::to_string(qwk_block_count(m)));
  block[h::active] = static_cast<char>(m.active);
  little_endian::put16(block, h::conference, m.conference);
  return block;
}

std::string messages_dat(const std::vector<qwk_message>& messages, const std::string& producer) {
  std::string bytes(qwk_block::size, ' ');
  put_field(bytes, 0, qwk_block::size, producer);
  for (const qwk_message& m : messages) {
    bytes += qwk_header_block(m);
    std::string text = m.body;
    // Takes the header off the count. Being rounded up, the new size never cuts the body: 130
    // bytes grow to 256, and an empty body adds no text block.
    const std::size_t blocks = qwk_block_count(m) - 1;
    text.resize(blocks * qwk_block::size, m.padding);
    bytes += text;
  }
  return bytes;
}

std::string qwk_file_name(const std::string& name, qwk_name_case name_case) {
  std::string out = name;
  bool start = true;
  for (char& ch : out) {
    const unsigned char u = static_cast<unsigned char>(ch);
    switch (name_case) {
      case qwk_name_case::upper: ch = static_cast<char>(std::toupper(u)); break;
      case qwk_name_case::lower: ch = static_cast<char>(std::tolower(u)); break;
      case qwk_name_case::mixed:
        ch = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
        break;
    }
    // Only a dot makes the next character a first letter again, which is how CONTROL.DAT becomes
    // Control.Dat.
    start = ch == '.';
  }
  return out;
}

bool set_modification_time(const std::string& path, const qwk_file::time& when) {
  std::tm tm{};
  tm.tm_year = when.year - 1900;
  tm.tm_mon = when.month - 1;
  tm.tm_mday = when.day;
  tm.tm_hour = when.hour;
  tm.tm_min = when.minute;
  // Lets mktime work out whether daylight saving time applied on that date, so the hour stays the
  // local one given.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

void write_packet(const std::string& dir, const qwk_packet& packet) {
  if (packet.write_control)
    write_file(dir + "/" + qwk_file_name("CONTROL.DAT", packet.name_case), control_dat(packet.control));
  if (packet.write_messages)
    write_file(dir + "/" + qwk_file_name("MESSAGES.DAT", packet.name_case), messages_dat(packet.messages));
  for (const qwk_file& file : packet.files) {
    const std::string path = dir + "/" + file.name;
    write_file(path, file.bytes);
    // Comes after write_file has closed the file, as writing would set the time anew.
    if (file.modified && !set_modification_time(path, *file.modified))
      throw std::runtime_error("cannot set the time of " + path);
  }
}

}  // namespace dov::test
