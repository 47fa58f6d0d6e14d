// Reading an unpacked QWK packet: CONTROL.DAT (board, user, conferences)
// and the 128-byte blocks of MESSAGES.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/conference_map.h"
#include "formats/qwk_block.h"
#include "qwk2kyr/run_settings.h"
#include "qwk2kyr/text_reader.h"

namespace dov::qwk {

constexpr const char* control_name = "Control.Dat";
constexpr const char* bulletin_pattern = "Blt-*.*";  // the bulletins of a packet

constexpr std::size_t area_count = 256;
constexpr std::size_t max_area_name = 30;
constexpr std::size_t max_board_field = 25;  // board name, city, phone, sysop
constexpr std::size_t max_description = 50;
constexpr std::size_t max_board_id = 8;
constexpr std::size_t user_name_length = 25;
constexpr std::size_t max_packet_file_name = 12;  // welcome and news
constexpr const char* default_area_0 = "Local";

// What CONTROL.DAT tells.
struct control_data {
  std::string board_name;   // at most 25 characters
  std::string board_city;   // at most 25 characters
  std::string description;  // name * city * phone, at most 50 characters
  std::string sysop;        // at most 25 characters
  std::string board_id;     // at most 8 characters
  std::string user_shown;   // the user's name as written, exactly 25 characters
  std::string user_name;    // the same with a to z upper-cased
  // The conferences CONTROL.DAT lists, in its order: number and name (at
  // most 30 characters).
  std::vector<std::pair<std::uint16_t, std::string>> conferences;
  // The areas' names, by area number. Without a conference table the area
  // is the conference number, and conferences of 256 or more are left out.
  std::array<std::string, area_count> areas;
  unsigned highest_area = 0;
  // The mailbag's conference table, when it has one (conference_areas.h),
  // and the count of conferences it found no area for.
  std::optional<formats::conference_map> table;
  unsigned without_area = 0;
  std::string menu_file;     // plain names only, "" = none
  std::string welcome_file;  // at most 12 characters
  std::string news_file;     // at most 12 characters
  std::string goodbye_file;
};

// Line numbers of the fixed part of CONTROL.DAT.
constexpr int control_user_line = 7;
constexpr int control_menu_line = 8;

struct control_result {
  int error = 0;        // 0, 2 (the file ends too soon) or 14 (no user name line)
  int lines_done = 0;   // table lines handled before the end (1..8 count)
  control_data data;    // what was read up to there
};

// Reads CONTROL.DAT to its goodbye line. Nothing is shown or deleted
// here; the caller does that with the result.
control_result parse_control(byte_source& source);

// A name that holds no drive or directory part (':', '\', '/'), so it can
// only name a file in the directory where it is looked for.
bool plain_file_name(std::string_view name);

// ---- MESSAGES.DAT -------------------------------------------------------

// MESSAGES.DAT is whole QWK blocks, laid out in formats/qwk_block.h.
constexpr std::size_t block_size = qwk_block::size;
using block = qwk_block::bytes;

struct message_header {
  char status = ' ';
  std::uint16_t number = 0;
  std::string_view date, time, to, from, subject;  // raw fields of the block
  std::uint16_t reference = 0;
  std::uint16_t block_count = 0;  // the header block included
  std::uint16_t conference = 0;   // bytes 123 and 124
};

// The fields of a header block; the views point into `b`.
message_header parse_header(std::span<const std::uint8_t, block_size> b);
// Its block count alone, at least 1 (a count of 0 is the header block).
std::size_t blocks_of(std::span<const std::uint8_t, block_size> b);

// MESSAGES.DAT read block by block, through a buffer of its own (a few
// large reads rather than one per block).
class messages_file {
 public:
  messages_file() = default;
  ~messages_file() { close(); }
  messages_file(const messages_file&) = delete;
  messages_file& operator=(const messages_file&) = delete;

  bool open(const std::string& path);
  // One whole block; false when fewer than 128 bytes are left.
  bool read_block(block& b);
  // Up to `count` whole blocks as they lie in the buffer (at least one,
  // fewer when the buffer holds fewer); valid until the next read. Empty
  // when fewer than 128 bytes are left.
  std::span<const std::uint8_t> read_blocks(std::size_t count);
  // Fills `to` (what the buffer holds first, then straight from the file)
  // as far as the file goes; the bytes filled.
  std::size_t read_into(std::span<std::uint8_t> to);
  void close();
  // The system's reason the open or the last read failed; 0 when none did.
  int error() const { return error_; }

  static constexpr std::size_t buffer_size = 1 << 18;

 private:
  std::FILE* f_ = nullptr;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  int error_ = 0;
};

// Whether the board's file `name` (its menu, goodbye, welcome or news file,
// a bulletin) may be deleted with the packet: never a reply packet, packed
// packet, reply text or mailbag file of any board (*.REP, *.QWK, ??.MSG and
// "%u.Msg", *.KYR), the configuration or CONTROL.DAT and MESSAGES.DAT, nor
// the reply message file of board `board_id` (any letter case).
bool board_may_delete(std::string_view name, std::string_view board_id);

// The step: reads CONTROL.DAT from the packet directory and shows the board
// and the user in the progress box. CONTROL.DAT and the menu and goodbye
// files it names are deleted with the rest of the packet once the mailbag
// is whole (mailbag_writer).
// Fatal error 1 when it cannot be opened, 2 or 14 when it ends too soon.
control_data read_control_file(const run_settings& s);
}  // namespace dov::qwk
