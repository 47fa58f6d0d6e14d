#include "qwk2kyr/packet_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/decimal.h"
#include "common/fatal_error.h"
#include "platform/little_endian.h"
#include "platform/files.h"

namespace dov::qwk {
namespace {

constexpr const char* description_separator = " * ";

// A text as the C string it is in the buffer: it ends at a zero byte.
std::string c_text(std::string text) {
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

std::string first(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The second comma-separated field, empty fields skipped.
std::string second_field(std::string_view line) {
  int field = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ',') ++i;
    if (i >= line.size()) break;
    const std::size_t end = std::min(line.find(',', i), line.size());
    if (++field == 2) return std::string(line.substr(i, end - i));
    i = end;
  }
  return {};
}

std::string plain_or_empty(std::string name) { return plain_file_name(name) ? name : std::string(); }

class control_parser {
 public:
  explicit control_parser(byte_source& source) : reader_(source) {}

  control_result run() {
    control_data& d = result_.data;
    std::string line;
    if (!next(line)) return result_;
    d.board_name = first(line, max_board_field);
    d.description = d.board_name;
    done();

    if (!next(line)) return result_;
    d.board_city = first(line, max_board_field);
    if (!d.board_city.empty()) d.description += description_separator + d.board_city;
    done();

    if (!next(line)) return result_;
    const std::string phone = first(line, max_board_field);
    if (!phone.empty()) d.description += description_separator + phone;
    done();

    if (!next(line)) return result_;
    d.sysop = first(line, max_board_field);
    d.sysop = d.sysop.substr(0, d.sysop.find(','));
    done();

    if (!next(line)) return result_;
    d.board_id = first(second_field(line), max_board_id);
    d.description = first(d.description, max_description);
    done();

    if (!next(line)) return result_;  // when the packet was made: not used
    done();

    if (!next(line, error::no_name_line)) return result_;
    d.user_shown = first(line, user_name_length);
    d.user_shown.resize(user_name_length, ' ');
    d.user_name = upper_ascii(d.user_shown);
    done();

    if (!next(line)) return result_;
    d.menu_file = plain_or_empty(line);
    done();

    if (!next(line) || !next(line)) return result_;  // two numbers not used
    if (!next(line)) return result_;
    const std::uint32_t pairs = std::uint32_t{read_decimal(line)} + 1;

    d.areas.fill(std::string());
    d.areas[0] = default_area_0;
    for (std::uint32_t i = 0; i < pairs; ++i) {
      if (!next(line)) return result_;
      const std::uint16_t number = read_decimal(line);
      if (!next(line)) return result_;
      d.conferences.emplace_back(number, first(line, max_area_name));
      if (number < area_count) d.areas[number] = d.conferences.back().second;
    }
    d.highest_area = 0;
    for (std::size_t a = 0; a < area_count; ++a)
      if (!d.areas[a].empty()) d.highest_area = static_cast<unsigned>(a);

    if (!next(line)) return result_;
    d.welcome_file = first(plain_or_empty(line), max_packet_file_name);
    if (!next(line)) return result_;
    d.news_file = first(plain_or_empty(line), max_packet_file_name);
    if (!next(line)) return result_;
    d.goodbye_file = plain_or_empty(line);
    return result_;
  }

 private:
  // The next line with its line end removed; false (and the error set)
  // when the end of the file was met while reading it.
  bool next(std::string& line, int code = error::cannot_read) {
    const text_piece piece = reader_.next();
    if (piece.at_end) {
      result_.error = code;
      return false;
    }
    line = c_text(without_line_end(piece.text));
    return true;
  }
  void done() { ++result_.lines_done; }

  text_reader reader_;
  control_result result_;
};

}  // namespace

bool plain_file_name(std::string_view name) { return name.find_first_of(":\\/") == std::string_view::npos; }

control_result parse_control(byte_source& source) {
  control_parser parser(source);
  return parser.run();
}

message_header parse_header(std::span<const std::uint8_t, block_size> b) {
  const auto field = [&b](std::size_t offset, std::size_t length) {
    return std::string_view(reinterpret_cast<const char*>(b.data()) + offset, length);
  };
  message_header h;
  h.status = static_cast<char>(b[qwk_block::status]);
  h.number = read_decimal(field(qwk_block::number, qwk_block::number_length));
  h.date = field(qwk_block::date, qwk_block::date_length);
  h.time = field(qwk_block::time, qwk_block::time_length);
  h.to = field(qwk_block::to, qwk_block::name_length);
  h.from = field(qwk_block::from, qwk_block::name_length);
  h.subject = field(qwk_block::subject, qwk_block::name_length);
  h.reference = read_decimal(field(qwk_block::reference, qwk_block::reference_length));
  h.block_count = read_decimal(field(qwk_block::blocks, qwk_block::blocks_length));
  h.conference = little_endian::get16(b, qwk_block::conference);
  return h;
}

std::size_t blocks_of(std::span<const std::uint8_t, block_size> b) {
  const std::string_view count(reinterpret_cast<const char*>(b.data()) + qwk_block::blocks, qwk_block::blocks_length);
  return std::max<std::size_t>(read_decimal(count), 1);
}

bool messages_file::open(const std::string& path) {
  close();
  f_ = files::open_read(path);
  error_ = f_ ? 0 : errno;
  pos_ = end_ = 0;
  return f_ != nullptr;
}

bool messages_file::read_block(block& b) {
  const std::span<const std::uint8_t> bytes = read_blocks(1);
  if (bytes.empty()) return false;
  std::memcpy(b.data(), bytes.data(), b.size());
  return true;
}

std::span<const std::uint8_t> messages_file::read_blocks(std::size_t count) {
  if (!f_ || count == 0) return {};
  // Only reads by blocks need a buffer: one of read_into() goes straight
  // into the caller's room.
  if (buffer_.empty()) buffer_.resize(buffer_size);
  if (end_ - pos_ < block_size) {
    // Keep the piece left over and fill the rest of the buffer.
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    errno = 0;
    end_ += std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, f_);
    if (std::ferror(f_)) error_ = errno;
    if (end_ < block_size) return {};
  }
  const std::size_t whole = (end_ - pos_) / block_size;
  const std::size_t n = (count < whole ? count : whole) * block_size;
  const std::span<const std::uint8_t> bytes(buffer_.data() + pos_, n);
  pos_ += n;
  return bytes;
}

std::size_t messages_file::read_into(std::span<std::uint8_t> to) {
  if (!f_ || to.empty()) return 0;
  const std::size_t buffered = std::min(end_ - pos_, to.size());
  if (buffered != 0) std::memcpy(to.data(), buffer_.data() + pos_, buffered);
  pos_ += buffered;
  std::size_t filled = buffered;
  while (filled < to.size()) {
    errno = 0;
    const std::size_t n = std::fread(to.data() + filled, 1, to.size() - filled, f_);
    if (std::ferror(f_)) error_ = errno;
    if (n == 0) break;
    filled += n;
  }
  return filled;
}

void messages_file::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

}  // namespace dov::qwk

#include "platform/ascii_case.h"
#include "qwk2kyr/progress_screen.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {
namespace {

// Files of the user's own that a board's CONTROL.DAT may not make us
// delete by naming them as its menu or goodbye file: the reply packets,
// packed packets, reply texts and mailbag files of every board and node
// (any name ending in .KYR: Response.Kyr, Origin.Kyr, the table of
// conferences ...), the configuration and the packet's own files.
constexpr const char* protected_names[] = {"*.REP",      "*.QWK",      "??.MSG",       "*.KYR",
                                           "Config.Dov", "Messages.Dat", "Control.Dat"};

// A reply text of the reader: "%u.Msg", digits only before the dot.
bool is_reply_text(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos || !equal_ignoring_case(name.substr(dot), ".Msg")) return false;
  for (const char c : name.substr(0, dot))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool board_may_delete(std::string_view name, std::string_view board_id) {
  for (const char* pattern : protected_names)
    if (files::wildcard_match(pattern, name)) return false;
  // The replies not yet sent: the reply packet and its message file.
  if (!board_id.empty()) {
    const std::string base(board_id);
    if (equal_ignoring_case(name, base + ".REP") || equal_ignoring_case(name, base + ".Msg")) return false;
  }
  return !is_reply_text(name);
}

control_data read_control_file(const run_settings& s) {
  const std::string wanted = packet_file(s, control_name);
  const std::string path = files::resolve(wanted);
  // Only a file: a directory does not open, a device or pipe would never
  // end (or wait for the keyboard).
  std::FILE* f = files::is_ordinary_file(path) ? files::open_read(path) : nullptr;
  if (!f) fatal_error(error::cannot_open, wanted, errno);
  file_source source(f);
  control_result r = parse_control(source);
  std::fclose(f);

  const control_data& d = r.data;
  if (r.lines_done >= 1 && !d.board_name.empty()) show_box_text(1, value_column, d.board_name, board_attr);
  if (r.lines_done >= 2 && !d.board_city.empty()) show_box_text(2, value_column, d.board_city, board_attr);
  if (r.lines_done >= control_user_line) show_box_text(0, value_column, d.user_shown, user_attr);
  if (r.error != 0) fatal_error(r.error, wanted);
  // CONTROL.DAT, the menu and the goodbye file stay until the mailbag is
  // whole (mailbag_writer).
  return r.data;
}

}  // namespace dov::qwk
