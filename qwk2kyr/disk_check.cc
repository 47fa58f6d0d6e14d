#include "qwk2kyr/disk_check.h"

#include <cerrno>
#include <cstring>
#include <span>

#include "common/fatal_error.h"
#include "formats/ansi_page.h"
#include "platform/files.h"
#include "qwk2kyr/packet_reader.h"

namespace dov::qwk {
namespace {

constexpr std::uint8_t qwk_line_end = 0xE3;
constexpr std::int64_t crlf = 2;

// Every line the converter writes for an entry holds at most 80
// characters (the longest, "Received:" with a 23-character area name and
// "(255)", is 79), so a line with its line end is at most 82 bytes.
constexpr std::int64_t max_line = 80 + crlf;
// A message entry: lines 1 to 5, the closing line, the summary line and
// the 12-byte index record.
constexpr std::int64_t per_message = 5 * max_line + max_line + max_line + 12;
// A bulletin entry: its head, "---", the board line, the closing line,
// the summary line and the index record, and its text: a page of the ANSI
// converter written out (50 rows of at most 77 characters and one empty
// line), whatever the file holds. The welcome and news files cost a page.
constexpr std::int64_t ansi_text = ansi_page::rows * (static_cast<std::int64_t>(ansi_page::written_columns) + crlf) + crlf;
constexpr std::int64_t per_board_text = 5 * max_line + 3 * max_line + max_line + 12 + ansi_text;
// The control files (user 43, areas at most 2 + 255 * (16 + 30 + 2),
// access 1792, bag identifier 8 bytes), the mailbag's file header and the
// summary's heading, the run's journal, and a block of slack for each of
// the nine files (file systems hand out whole blocks).
constexpr std::int64_t fixed_part = 43 + (2 + 255 * 48) + 1792 + 8 + 4 * max_line + 3 * max_line + 4096 + 9 * 65536;

// memchr leaps over the text between line ends, which is most of it.
std::int64_t count_byte(std::span<const std::uint8_t> bytes, std::uint8_t wanted) {
  std::int64_t n = 0;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = at + bytes.size();
  while (at < end) {
    const void* hit = std::memchr(at, wanted, static_cast<std::size_t>(end - at));
    if (hit == nullptr) break;
    ++n;
    at = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return n;
}

}  // namespace

messages_extent measure_messages(const std::string& path) {
  messages_extent m;
  messages_file file;
  block b;
  if (!file.open(path) || !file.read_block(b)) return m;  // the producer block
  while (file.read_block(b)) {
    ++m.messages;
    const std::uint16_t count = parse_header(b).block_count;
    for (std::size_t left = count > 0 ? count - 1u : 0u; left > 0;) {
      const std::span<const std::uint8_t> text = file.read_blocks(left);
      if (text.empty()) return m;
      const std::int64_t ends = count_byte(text, qwk_line_end) + count_byte(text, '\n');
      m.line_ends += ends;
      m.text += static_cast<std::int64_t>(text.size()) - ends;
      left -= text.size() / block_size;
    }
  }
  return m;
}

std::int64_t mailbag_bound(const messages_extent& m, std::int64_t board_texts) {
  // The body decoder writes every text byte at most once (padding and
  // blanks before a line end are dropped, a line cut at a blank loses the
  // blank), every line end as two bytes, and a line end of its own at each
  // forced cut of a line longer than 80 characters. A line cut at column k
  // goes on with 80 - k characters and its next cut falls at column 79 - k
  // or later, so two cuts in a row take at least 79 new characters: at
  // most 2 cuts for every 79 characters. Last, a message's text after its
  // final line end is kept as a line of its own.
  const std::int64_t cuts = (2 * m.text + 78) / 79;
  const std::int64_t body = m.text + crlf * m.line_ends + crlf * cuts + crlf * m.messages;
  return fixed_part + per_message * m.messages + body + per_board_text * board_texts;
}

std::int64_t size_bound(std::int64_t messages_size, std::int64_t board_texts) {
  // As if every block after the producer block were a message header: a
  // header costs per_message and its line end, a text block at most 256
  // bytes (all of it line ends) plus the rounding of its cuts, never more.
  const std::int64_t blocks = std::max<std::int64_t>(messages_size, 0) / static_cast<std::int64_t>(block_size);
  return mailbag_bound(messages_extent{blocks, 0, 0}, board_texts) + 2 * crlf;
}

bool enough_space(std::int64_t free, std::int64_t needed) {
  // An unknown free space (-1) is not taken for a full disk.
  if (free < 0) return true;
  return free >= needed;
}

void check_disk_space(const run_settings& s) {
  const std::string wanted = packet_file(s, messages_name);
  const std::string path = files::resolve(wanted);
  if (!files::is_ordinary_file(path)) fatal_error(error::cannot_open, wanted, errno);
  // Welcome and news, and the bulletins as they lie now.
  const std::int64_t board_texts =
      2 + static_cast<std::int64_t>(files::find_files(s.packet_dir + bulletin_pattern).size());
  // The bound of the size alone needs no reading; only a disk with less
  // room than that has the packet measured.
  const std::int64_t free = files::free_space();
  if (enough_space(free, size_bound(files::file_size(path), board_texts))) return;
  if (!enough_space(free, mailbag_bound(measure_messages(path), board_texts)))
    fatal_error(error::no_disk_space, packet_as_given(s, s.packet_dir));
}

}  // namespace dov::qwk
