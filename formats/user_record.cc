/*
 * Builds the bytes of a user record and reads its name and address back. user_file_bytes fills the
 * fields and stores a CRC over parts of them; parse_user_record takes the fields out again.
 */
#include "formats/user_record.h"

#include <string>

#include "platform/little_endian.h"
#include "common/version.h"

namespace dov {
namespace {

std::uint16_t crc16_ccitt(std::uint16_t crc, std::uint8_t byte) {
  // The byte enters at the top of the register and the bits leave from the top, highest first.
  crc = static_cast<std::uint16_t>(crc ^ (std::uint16_t{byte} << 8));
  for (int bit = 0; bit < 8; ++bit)
    crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  return crc;
}

std::string_view until_nul(std::string_view field) {
  // A field filled to its end has no NUL and is taken whole.
  const std::size_t nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

}  // namespace

std::uint16_t user_check_value(const user_bytes& record) {
  // The ranges run through one register, so their order is part of the result.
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
  // `version_code` must supply at least tag_length - 1 characters after the "A".
  for (std::size_t i = 0; i < user_record::tag_length; ++i) r[user_record::tag + i] = static_cast<std::uint8_t>(tag[i]);
  little_endian::put16(r, user_record::point_net, point_net);
  little_endian::put16(r, user_record::zone, address.zone);
  little_endian::put16(r, user_record::net, address.net);
  little_endian::put16(r, user_record::node, address.node);
  little_endian::put16(r, user_record::point, address.point);
  // Must come last: the value covers fields written above.
  little_endian::put16(r, user_record::check, user_check_value(r));
  return r;
}

std::optional<user_fields> parse_user_record(std::string_view bytes) {
  // Longer input is accepted and the bytes past the record are ignored.
  if (bytes.size() < user_record::size) return std::nullopt;
  user_fields user;
  // Blanks that pad the name are kept; only a NUL ends it early.
  user.name = std::string(until_nul(bytes.substr(user_record::name, user_record::name_length)));
  user.zone = little_endian::get16(bytes, user_record::zone);
  user.net = little_endian::get16(bytes, user_record::net);
  user.node = little_endian::get16(bytes, user_record::node);
  user.point = little_endian::get16(bytes, user_record::point);
  return user;
}

}  // namespace dov
