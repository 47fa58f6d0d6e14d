// The check a reply message file ("%s.Msg", the board identifier) must pass
// before replies are added to it or read from it: whole 128-byte QWK
// blocks (formats/qwk_block.h), the first of them block 0, which holds the
// board identifier padded with blanks. A file that fails it is not a reply
// packet's message file (error 24): extending it would bury the new
// replies where no reader finds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dov::reply_message_file {

// `size` is the file's length in bytes, `head` its first bytes (at least
// one block when the file holds one; more are ignored). Sound when the
// size is a non-zero multiple of 128 and the first block is the board
// identifier (letter case ignored) followed only by blanks (or zero
// bytes, which some writers pad with).
bool sound(std::int64_t size, std::string_view head, std::string_view board_id);

// The same for the file at `path` (name found without regard to case).
// A file that is missing, is not an ordinary file or cannot be read is not
// sound.
bool file_sound(const std::string& path, std::string_view board_id);

}  // namespace dov::reply_message_file
