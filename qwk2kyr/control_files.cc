#include "qwk2kyr/control_files.h"

#include <cstdio>

#include "common/fatal_error.h"
#include "common/little_endian.h"
#include "platform/files.h"
#include "qwk2kyr/progress_screen.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {
namespace {

std::uint16_t crc16_ccitt(std::uint16_t crc, std::uint8_t byte) {
  crc = static_cast<std::uint16_t>(crc ^ (std::uint16_t{byte} << 8));
  for (int bit = 0; bit < 8; ++bit)
    crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  return crc;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::FILE* create_or_die(const std::string& name) {
  std::FILE* f = files::create(name, files::name_case::package);
  if (!f) fatal_error(1, name);
  return f;
}

}  // namespace

std::uint16_t user_check_value(const user_bytes& record) {
  std::uint16_t crc = 0xFFFF;
  const auto run = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) crc = crc16_ccitt(crc, record[i]);
  };
  run(user_record::name, user_record::name + user_record::name_length);
  run(user_record::tag, user_record::tag + user_record::tag_length);
  run(user_record::point_net, user_record::size);
  return crc;
}

user_bytes user_file_bytes(std::string_view user_name, const fido_address& address, std::uint16_t point_net) {
  user_bytes r{};
  for (std::size_t i = 0; i < user_record::name_length; ++i)
    r[user_record::name + i] = i < user_name.size() ? static_cast<std::uint8_t>(user_name[i]) : ' ';
  const std::string tag = std::string("A") + version_code;
  for (std::size_t i = 0; i < user_record::tag_length; ++i) r[user_record::tag + i] = static_cast<std::uint8_t>(tag[i]);
  little_endian::put16(r, user_record::point_net, point_net);
  little_endian::put16(r, user_record::zone, address.zone);
  little_endian::put16(r, user_record::net, address.net);
  little_endian::put16(r, user_record::node, address.node);
  little_endian::put16(r, user_record::point, address.point);
  little_endian::put16(r, user_record::check, user_check_value(r));
  return r;
}

std::string areas_file_bytes(const std::array<std::string, area_count>& areas) {
  std::string out = "||";
  for (std::size_t a = 1; a < area_count; ++a) {
    const std::string& name = areas[a];
    out += name.substr(0, area_short_name);
    out += '|';
    out += name;
    out += '|';
  }
  return out;
}

std::vector<std::uint8_t> access_file_bytes() {
  std::vector<std::uint8_t> out(area_count * access_record_size, 0);
  for (std::size_t a = 0; a < area_count; ++a) out[a * access_record_size] = access_record_mark;
  return out;
}

std::string bag_id(std::string_view board_id, char node) {
  std::string_view id = board_id.substr(0, bag_id_length - 1);
  while (!id.empty() && is_white(id.front())) id.remove_prefix(1);
  while (!id.empty() && is_white(id.back())) id.remove_suffix(1);
  std::string out = id.empty() ? std::string("DOV") + version_code : std::string(id);
  out.resize(bag_id_length - 1, '_');
  out.push_back(node);
  return out;
}

void write_control_files(char node, const config_values& config, const control_data& control) {
  show_status("Writing KYR User file...              ");
  const std::string user_name = node_name("User%c.Kyr", node);
  std::FILE* f = create_or_die(user_name);
  const user_bytes user = user_file_bytes(control.user_name, config.address, config.point_net);
  if (std::fwrite(user.data(), 1, user.size(), f) != user.size() || std::fflush(f) != 0) fatal_error(3, user_name);
  std::fclose(f);

  show_status("Writing KYR Areas file... ");
  const std::string areas_name = node_name("Areas%c.Kyr", node);
  f = create_or_die(areas_name);
  const std::string areas = areas_file_bytes(control.areas);
  std::fwrite(areas.data(), 1, areas.size(), f);
  std::fclose(f);

  show_status("Writing KYR Access file...");
  const std::string access_name = node_name("Access%c.Kyr", node);
  f = create_or_die(access_name);
  const std::vector<std::uint8_t> access = access_file_bytes();
  for (std::size_t a = 0; a < area_count; ++a)
    if (std::fwrite(access.data() + a * access_record_size, 1, access_record_size, f) != access_record_size)
      fatal_error(3, access_name);
  if (std::fflush(f) != 0) fatal_error(3, access_name);
  std::fclose(f);

  show_status("Writing Bag ID file...     ");
  const char* bag_name = "Bag_ID.Kyr";
  f = create_or_die(bag_name);
  const std::string id = bag_id(control.board_id, node);
  std::fwrite(id.data(), 1, id.size(), f);
  std::fclose(f);
}

}  // namespace dov::qwk
