#include "unpost/reply_unpacker.h"

#include "common/decimal.h"
#include "formats/mailbag_format.h"
#include "formats/qwk_block.h"
#include "formats/reply_message_file.h"
#include "formats/reply_writer.h"

namespace dov::unpost {
namespace {

constexpr char line_end = static_cast<char>(qwk_block::line_end);
constexpr std::string_view tear_line_start = "---";
constexpr std::string_view origin_line_start = " * Origin: ";
constexpr std::string_view kyr_origin_start = " \xFE K Y R \xFE ";
constexpr std::uint16_t private_flag = kyr2rep::reply_flag_private;

std::string_view field(std::string_view header, std::size_t at, std::size_t length) {
  return header.substr(at, length);
}

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool blank_only(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

template <std::size_t n>
void copy_into(char (&to)[n], std::string_view from) {
  for (std::size_t i = 0; i < n; ++i) to[i] = i < from.size() ? from[i] : ' ';
}

// The text's lines, each without its 0xE3; the padding after the last one
// dropped, and a last piece without 0xE3 kept as a line.
std::vector<std::string_view> lines_of(std::string_view stream) {
  const std::size_t last_end = stream.rfind(line_end);
  const std::size_t tail = last_end == std::string_view::npos ? 0 : last_end + 1;
  stream = stream.substr(0, tail + without_trailing_blanks(stream.substr(tail)).size());
  std::vector<std::string_view> lines;
  while (!stream.empty()) {
    const std::size_t end = stream.find(line_end);
    lines.push_back(stream.substr(0, end));
    stream.remove_prefix(end == std::string_view::npos ? stream.size() : end + 1);
  }
  return lines;
}

// The blank line, tear line and origin line Kyr2Rep ends every reply with.
bool ends_with_closing_lines(const std::vector<std::string_view>& lines) {
  const std::size_t n = lines.size();
  if (n < 3) return false;
  const std::string_view origin = lines[n - 1];
  return blank_only(lines[n - 3]) && lines[n - 2].starts_with(tear_line_start) &&
         (origin.starts_with(origin_line_start) || origin.starts_with(kyr_origin_start));
}

}  // namespace

kyr2rep::reply_record record_of_header(std::string_view header) {
  namespace b = qwk_block;
  kyr2rep::reply_record r;
  r.reference = read_decimal(field(header, b::reference, b::reference_length));
  r.conference = read_decimal(field(header, b::number, b::number_length));
  const char status = header[b::status];
  r.flags = status == '*' || status == '+' ? private_flag : 0;
  r.addressee = std::string(without_trailing_blanks(field(header, b::to, b::name_length)));
  r.subject = std::string(without_trailing_blanks(field(header, b::subject, b::name_length)));
  // The header's date is "MM-DD-YY".
  const std::string_view date = field(header, b::date, b::date_length);
  copy_into(r.day, date.substr(3, 2));
  copy_into(r.month, qwk::month_name(read_decimal(date.substr(0, 2))));
  copy_into(r.year, date.substr(6, 2));
  copy_into(r.time, field(header, b::time, b::time_length));
  return r;
}

std::string join_lines(const std::vector<std::string_view>& lines, std::uint16_t wrap_width) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const bool broken = !line.empty() && line.size() < wrap_width && line.back() != ' ';
    if (broken) {
      text.append(line);
      if (i + 1 < lines.size()) text.push_back(' ');
      continue;
    }
    // A line that filled the width with the blank of its line end packs
    // the same without it.
    if (line.ends_with(' ')) line.remove_suffix(1);
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

namespace {

// What stood after a packed line in the text.
enum class after : std::uint8_t {
  end_of_line,    // the text's line ended (its blank, if any, stood for it)
  dropped_blank,  // a blank the packer dropped where it broke the line
  nothing,        // the line was cut without a blank: at the width, or where
                  // the packer's piece of a longer line ended
};

// One state of the search below: how the best way here came.
struct step {
  std::uint16_t from = 0;  // characters of the piece before this line
  std::uint16_t cost = 0;  // readings of the less likely kind on the way
  after what = after::end_of_line;
  bool reached = false;
};

// Reads the lines of a text whose lines may be longer than the packer's
// pieces. Every line could have been followed by a line end, a dropped
// blank or nothing; the packer's rules leave only some of these open for
// each line (a blank it broke at is the last one within the width, so the
// next line begins without one there; a piece ends after exactly 2047
// characters), and the search keeps, for every count of characters in the
// current piece, the way with the fewest readings of the less likely kind.
std::optional<std::string> join_long_lines(const std::vector<std::string_view>& lines, std::uint16_t width,
                                           bool prefer_line_ends) {
  constexpr std::size_t piece = kyr2rep::body_piece_limit;
  constexpr std::size_t most_lines = 1500;  // keeps the table below 20 MB (a text of some 110 kB)
  const std::size_t n = lines.size();
  if (n == 0 || n > most_lines) return std::nullopt;
  // table[i * piece + c]: line i reached with c characters of its piece before it.
  std::vector<step> table((n + 1) * piece);
  table[0].reached = true;
  const auto reach = [&](std::size_t i, std::size_t c, std::size_t from, after what, int cost) {
    step& s = table[i * piece + c];
    if (s.reached && s.cost <= cost) return;
    s = {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(cost), what, true};
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::string_view line = lines[i], next = lines[i + 1];
    const std::size_t length = line.size();
    const bool ends_in_blank = length > 0 && line.back() == ' ';
    const bool broken = length > 0 && length < width && !ends_in_blank;
    // After a break at a blank the next `width - length` characters hold
    // no blank, and they are the next line's (the packer broke the line
    // because more than the width was left).
    const std::size_t after_break = width - std::min<std::size_t>(length, width);
    const bool may_break = length > 0 && length <= width && next.size() >= after_break &&
                           next.substr(0, after_break).find(' ') == std::string_view::npos;
    const bool may_cut = length == width && !ends_in_blank && line.substr(1).find(' ') == std::string_view::npos &&
                         !next.starts_with(' ');
    const int unlikely = prefer_line_ends ? 1 : 0;
    for (std::size_t c = 0; c < piece; ++c) {
      const step& here = table[i * piece + c];
      if (!here.reached) continue;
      if (c + length > piece) continue;
      if (c + length == piece) {
        reach(i + 1, 0, c, after::nothing, here.cost);
        continue;
      }
      if (may_break && (c + length + 1 < piece || length == width))
        reach(i + 1, (c + length + 1) % piece, c, after::dropped_blank, here.cost + (broken ? 0 : unlikely));
      if (may_cut) reach(i + 1, c + length, c, after::nothing, here.cost + 1);
      if (!broken) reach(i + 1, 0, c, after::end_of_line, here.cost + (prefer_line_ends ? 0 : 1));
    }
  }
  // The last line: any count it fits.
  std::size_t best = piece;
  for (std::size_t c = 0; c < piece; ++c) {
    const step& s = table[(n - 1) * piece + c];
    if (!s.reached || c + lines[n - 1].size() > piece) continue;
    if (best == piece || s.cost < table[(n - 1) * piece + best].cost) best = c;
  }
  if (best == piece) return std::nullopt;
  std::vector<after> whats(n, after::end_of_line);
  for (std::size_t i = n - 1, c = best; i > 0; --i) {
    const step& s = table[i * piece + c];
    whats[i - 1] = s.what;
    c = s.from;
  }
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view line = lines[i];
    if (i + 1 == n) {
      // As the plain reading ends a text.
      text += join_lines({line}, width);
      break;
    }
    if (whats[i] == after::end_of_line) {
      if (line.ends_with(' ')) line.remove_suffix(1);
      text.append(line);
      text.append("\r\n");
    } else {
      text.append(line);
      if (whats[i] == after::dropped_blank) text.push_back(' ');
    }
  }
  return text;
}

}  // namespace

std::string text_of(std::string_view text_blocks, std::uint16_t wrap_width) {
  std::vector<std::string_view> lines = lines_of(text_blocks);
  if (!ends_with_closing_lines(lines)) return join_lines(lines, wrap_width);
  lines.resize(lines.size() - 3);
  // The closing lines fill the last block: the blocks before it are what
  // the text must pack into again.
  const std::string_view body = text_blocks.substr(0, text_blocks.size() - qwk_block::size);
  const auto packs_back = [&](const std::string& text) {
    return kyr2rep::blocks_text(kyr2rep::pack_body(text, wrap_width)) == body;
  };
  const std::string plain = join_lines(lines, wrap_width);
  if (packs_back(plain)) return plain;
  // A text line longer than the packer's pieces: the search decides where
  // each packed line stood.
  for (const bool prefer_line_ends : {false, true}) {
    const std::optional<std::string> text = join_long_lines(lines, wrap_width, prefer_line_ends);
    if (text && packs_back(*text)) return *text;
  }
  return plain;
}

std::optional<std::vector<taken_reply>> take_replies(std::string_view message_file, std::string_view board_id,
                                                     std::uint16_t wrap_width) {
  constexpr std::size_t block = qwk_block::size;
  if (!reply_message_file::sound(static_cast<std::int64_t>(message_file.size()), message_file, board_id))
    return std::nullopt;
  const std::size_t blocks = message_file.size() / block;
  std::vector<taken_reply> replies;
  for (std::size_t at = 1; at < blocks;) {
    const std::string_view header = message_file.substr(at * block, block);
    // Six digits at most: read as a whole number, not in 16 bits.
    std::size_t count = 0;
    for (const char c : without_trailing_blanks(field(header, qwk_block::blocks, qwk_block::blocks_length))) {
      if (c == ' ' && count == 0) continue;
      if (c < '0' || c > '9') return std::nullopt;
      count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    if (count == 0 || count > blocks - at) return std::nullopt;
    const std::string_view text = message_file.substr((at + 1) * block, (count - 1) * block);
    replies.push_back({record_of_header(header), text_of(text, wrap_width)});
    at += count;
  }
  return replies;
}

}  // namespace dov::unpost
