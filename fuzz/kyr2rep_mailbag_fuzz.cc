// What Kyr2Rep reads from the mailbag: the user file record and the
// mailbag file's header line. Properties: a board identifier taken from
// the header can only name plain files and is no archiver switch; the
// fields keep their sizes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kyr2rep/mailbag_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto user = dov::kyr2rep::parse_user_record(bytes);
  dov::fuzz::check(user.has_value() == (size >= dov::kyr2rep::user_record_size), "a user record of the wrong size read");
  if (user) dov::fuzz::check(user->name.size() <= dov::kyr2rep::user_name_size, "a user name over 25 characters");

  const auto board = dov::kyr2rep::parse_mailbag_header(bytes);
  if (board) {
    dov::fuzz::check(dov::kyr2rep::board_id_usable(board->board_id), "an unusable board identifier accepted");
    dov::fuzz::check(board->board_id.size() <= dov::kyr2rep::board_id_limit, "a board identifier over 8 characters");
    dov::fuzz::check(board->board_text.size() <= dov::kyr2rep::board_text_limit, "a board name over 25 characters");
    const std::string_view id = board->board_id;
    dov::fuzz::check(id.find_first_of("/\\:*?\"<>| \t") == std::string_view::npos && id.front() != '-' &&
                         id.front() != '.',
                     "a board identifier that names a path or a switch");
    for (char c : id) dov::fuzz::check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in the board identifier");
  }
  return 0;
}
