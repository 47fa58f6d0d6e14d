/*
 * Judges a file by its length and its first 128 bytes alone; the contents of later blocks are not
 * looked at.
 */
#include "formats/reply_message_file.h"

#include <cstdio>

#include "formats/qwk_block.h"
#include "platform/ascii_case.h"
#include "platform/files.h"

namespace dov::reply_message_file {

bool sound(std::int64_t size, std::string_view head, std::string_view board_id) {
  constexpr auto block = static_cast<std::int64_t>(qwk_block::size);
  if (size < block || size % block != 0 || head.size() < qwk_block::size) return false;
  // The identifier has to fit in the block, because substr throws when it starts past the end.
  if (board_id.size() > qwk_block::size) return false;
  const std::string_view first = head.substr(0, qwk_block::size);
  if (!equal_ignoring_case(first.substr(0, board_id.size()), board_id)) return false;
  // For "MYBBS" this covers bytes 5 to 127, so the block of a board "MYBBSX" fails at the X.
  for (const char c : first.substr(board_id.size())) {
    if (c != ' ' && c != '\0') return false;
  }
  return true;
}

bool file_sound(const std::string& path, std::string_view board_id) {
  if (!files::is_ordinary_file(path)) return false;
  const std::int64_t size = files::file_size(path);
  std::FILE* f = files::open_read(path);
  if (!f) return false;
  char head[qwk_block::size];
  // A short read needs no check here: sound refuses a head of less than one block.
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return sound(size, std::string_view(head, got), board_id);
}

}  // namespace dov::reply_message_file
