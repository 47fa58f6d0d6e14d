/*
 * Makes the closing lines of a reply in two steps: origin_text gets the origin from the file's
 * bytes, and build_trailer fits it between a fixed prefix and the sender's address. The address is
 * kept whole and the origin gives way when both do not fit.
 */
#include "formats/reply_reader.h"

#include <cstdio>

#include "formats/qwk_block.h"
#include "platform/dos_text.h"

namespace dov::reply {

std::string origin_text(const std::optional<std::string>& origin_file) {
  if (!origin_file) return default_origin;
  const std::string text = dos::dos_text(*origin_file);
  dos::piece_reader lines(text);
  const auto line = lines.next(origin_line_limit);
  if (!line) return {};
  std::string_view origin = *line;
  // The length 2 puts the NUL into the search set; without it the literal would end at the line
  // feed.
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
  // snprintf leaves at most 47 characters, 48 with the 0xE3, so the unsigned subtraction cannot go
  // below 20. For " (KYR 2:512/10.5)" the tail is 18 bytes and 50 remain for the origin.
  const std::size_t room = origin_and_tail_limit - tail_text.size();
  trailer += origin.substr(0, room);
  trailer += tail_text;
  return trailer;
}

}  // namespace dov::reply
