/*
 * Turns the raw bytes of the user file and the mailbag file into a sender record and a board
 * header, or an empty optional when they cannot be used. The user record is read at fixed offsets,
 * while the mailbag text is walked to its third line and split at stars, and the identifier found
 * there must pass `board_id_usable`.
 */
#include "kyr2rep/mailbag_reader.h"

#include <vector>

#include "common/little_endian.h"
#include "platform/dos_text.h"

namespace dov::kyr2rep {

namespace {

std::string_view until_nul(std::string_view field) {
  const std::size_t nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

}  // namespace

std::optional<user_record> parse_user_record(std::string_view bytes) {
  if (bytes.size() < user_record_size) return std::nullopt;
  user_record user;
  user.name = std::string(until_nul(bytes.substr(user_name_offset, user_name_size)));
  user.zone = little_endian::get16(bytes, user_zone_offset);
  user.net = little_endian::get16(bytes, user_net_offset);
  user.node = little_endian::get16(bytes, user_node_offset);
  user.point = little_endian::get16(bytes, user_point_offset);
  return user;
}

bool board_id_usable(std::string_view id) {
  if (id.empty() || id.front() == '-' || id.front() == '.') return false;
  for (const char c : id) {
    // Without the cast, a byte from 0x80 up would be negative where char is signed and be refused
    // as a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<board_header> parse_mailbag_header(std::string_view bytes) {
  const std::string text = dos_text(bytes);
  piece_reader lines(text);
  std::optional<std::string_view> line;
  for (std::size_t i = 0; i < mailbag_header_line; ++i) {
    line = lines.next(mailbag_line_limit);
    if (!line) return std::nullopt;
  }
  // A line may hold a NUL; the line buffer ends there.
  std::string_view rest = until_nul(*line);
  // A line shorter than the prefix becomes empty here, since `substr` throws when its start lies
  // past the end.
  rest = rest.size() > header_prefix_length ? rest.substr(header_prefix_length) : std::string_view();
  rest = trim_white(rest);
  if (rest.substr(0, header_tag.size()) != header_tag) return std::nullopt;

  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t star = rest.find('*');
    fields.push_back(rest.substr(0, star));
    if (star == std::string_view::npos) break;
    rest.remove_prefix(star + 1);
  }
  if (fields.size() < 3) return std::nullopt;

  board_header board;
  // Trimmed before the cut, so padding takes none of the eight places; the text below is cut
  // first, so a leading blank counts toward its 25.
  board.board_id = std::string(trim_white(fields[1]).substr(0, board_id_limit));
  board.board_text = std::string(trim_white(fields[2].substr(0, board_text_limit)));
  if (!board_id_usable(board.board_id)) return std::nullopt;
  return board;
}

}  // namespace dov::kyr2rep
