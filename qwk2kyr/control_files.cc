#include "qwk2kyr/control_files.h"

#include <cstdio>

#include "common/checked_output.h"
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

void write_control_files(files::unit_of_work& work, char node, const config_values& config,
                         const control_data& control) {
  // Each file written whole and checked at once: a full disk stops the run
  // here, with the file's name, before the mailbag is begun.
  const auto write_file = [&work](const std::string& name, const void* bytes, std::size_t size) {
    files::output_file& f = replace_or_stop(work, name, files::name_case::package);
    f.write(bytes, size);
    f.flush();
    stop_if_failed(f);
  };

  show_status("Writing KYR User file...              ");
  const user_bytes user = user_file_bytes(control.user_name, config.address, config.point_net);
  write_file(node_name("User%c.Kyr", node), user.data(), user.size());

  show_status("Writing KYR Areas file... ");
  const std::string areas = areas_file_bytes(control.areas);
  write_file(node_name("Areas%c.Kyr", node), areas.data(), areas.size());

  show_status("Writing KYR Access file...");
  const std::vector<std::uint8_t> access = access_file_bytes();
  write_file(node_name("Access%c.Kyr", node), access.data(), access.size());

  show_status("Writing Bag ID file...     ");
  const std::string id = bag_id(control.board_id, node);
  write_file("Bag_ID.Kyr", id.data(), id.size());

  // A table of an older mailbag of the node would send replies to the
  // conferences of that one: it goes with the commit when there is none.
  const std::string table_name = formats::conference_map_name(node);
  if (control.table) {
    const std::string table = formats::encode_conference_map(*control.table);
    write_file(table_name, table.data(), table.size());
  } else if (const std::string old = files::resolve(table_name); files::exists(old)) {
    work.delete_when_committed(old);
  }
}

}  // namespace dov::qwk
