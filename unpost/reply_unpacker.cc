#include "unpost/reply_unpacker.h"

#include "common/decimal.h"
#include "formats/mailbag_format.h"
#include "formats/qwk_block.h"
#include "formats/reply_message_file.h"
#include "formats/reply_record.h"
#include "formats/reply_writer.h"

namespace dov::unpost {
namespace {

constexpr char line_end = static_cast<char>(qwk_block::line_end);
constexpr std::string_view tear_line_start = "---";
constexpr std::string_view own_tear_line_start = "--- DOV ";
constexpr std::string_view origin_line_start = " * Origin: ";
constexpr std::string_view kyr_origin_start = " \xFE K Y R \xFE ";
constexpr std::uint16_t private_flag = reply::reply_flag_private;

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

bool is_origin_line(std::string_view line) {
  return line.starts_with(origin_line_start) || line.starts_with(kyr_origin_start);
}

// The blank line, tear line and origin line Kyr2Rep ends every reply with.
bool ends_with_closing_lines(const std::vector<std::string_view>& lines) {
  const std::size_t n = lines.size();
  if (n < 3) return false;
  return blank_only(lines[n - 3]) && lines[n - 2].starts_with(own_tear_line_start) && is_origin_line(lines[n - 1]);
}

bool is_tear_line(std::string_view line) { return line == tear_line_start || line.starts_with("--- "); }

// Another program's closing lines: a tear line at the end, or one followed
// by an origin line, and the empty line before them.
void drop_foreign_closing_lines(std::vector<std::string_view>& lines) {
  std::size_t n = lines.size();
  if (n >= 2 && is_origin_line(lines[n - 1]) && is_tear_line(lines[n - 2])) {
    n -= 2;
  } else if (n >= 1 && is_tear_line(lines[n - 1])) {
    n -= 1;
  } else {
    return;
  }
  if (n >= 1 && blank_only(lines[n - 1])) --n;
  lines.resize(n);
}

}  // namespace

reply::reply_record record_of_header(std::string_view header) {
  namespace b = qwk_block;
  reply::reply_record r;
  r.reference = read_decimal(field(header, b::reference, b::reference_length));
  r.conference = read_decimal(field(header, b::number, b::number_length));
  const char status = header[b::status];
  r.flags = status == '*' || status == '+' ? private_flag : 0;
  r.addressee = std::string(without_trailing_blanks(field(header, b::to, b::name_length)));
  r.subject = std::string(without_trailing_blanks(field(header, b::subject, b::name_length)));
  // The header's date is "MM-DD-YY".
  const std::string_view date = field(header, b::date, b::date_length);
  copy_into(r.day, date.substr(3, 2));
  copy_into(r.month, mailbag::month_name(read_decimal(date.substr(0, 2))));
  copy_into(r.year, date.substr(6, 2));
  copy_into(r.time, field(header, b::time, b::time_length));
  return r;
}

namespace {

bool has_inner_blank(std::string_view line) {
  const std::size_t blank = line.find(' ');
  return blank != std::string_view::npos && blank + 1 < line.size();
}

// Whether a line that the plain rule takes for the end of a text line is
// more likely the first part of a paragraph the packer broke, where the
// two read alike (both pack into the same blocks): a line of words that
// fills the width, broken at the blank right after it; or one that ends
// with the first of two blanks (after a full stop) and was broken at the
// second, when the next line has no blank up to the width (the packer
// breaks at the last one within it) and goes on with words.
bool paragraph_goes_on(std::string_view line, std::string_view next, std::size_t width) {
  if (next.empty() || next.front() == ' ' || !has_inner_blank(line)) return false;
  if (line.size() == width) return line.back() != ' ';
  if (line.back() != ' ' || line.size() > width) return false;
  const std::size_t rest = width - line.size();
  return next.size() >= rest && next.substr(0, rest).find(' ') == std::string_view::npos &&
         (has_inner_blank(next) || next.size() < width);
}

}  // namespace

std::string join_lines(const std::vector<std::string_view>& lines, std::uint16_t wrap_width) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    const bool last = i + 1 == lines.size();
    const bool broken = !line.empty() && line.size() < wrap_width && line.back() != ' ';
    if (broken || (!last && paragraph_goes_on(line, lines[i + 1], wrap_width))) {
      text.append(line);
      if (!last) text.push_back(' ');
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

std::string text_of(std::string_view text_blocks, std::uint16_t wrap_width) {
  std::vector<std::string_view> lines = lines_of(text_blocks);
  if (ends_with_closing_lines(lines)) {
    lines.resize(lines.size() - 3);
    return join_lines(lines, wrap_width);
  }
  // Another reader's reply: its lines are not Kyr2Rep's, so they come back
  // as they are, one text line each.
  drop_foreign_closing_lines(lines);
  std::string text;
  for (const std::string_view line : lines) {
    text.append(line);
    text.append("\r\n");
  }
  return text;
}

void take_subject_line(taken_reply& reply) {
  constexpr std::string_view start = reply::subject_line_start;
  constexpr std::string_view line_ends = "\r\n\r\n";
  std::string& text = reply.text;
  if (!text.starts_with(start)) return;
  const std::size_t end = text.find(line_ends.substr(0, 2));
  if (end == std::string::npos || text.compare(end, line_ends.size(), line_ends) != 0) return;
  const std::string_view subject = std::string_view(text).substr(start.size(), end - start.size());
  // The header's subject is its first 25 characters (without the blanks
  // that padded it): a line that does not go on from it is the text's own.
  if (subject.size() <= qwk_block::name_length || !subject.starts_with(reply.record.subject)) return;
  reply.record.subject = std::string(subject.substr(0, reply::reply_subject_size));
  text.erase(0, end + line_ends.size());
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
    take_subject_line(replies.back());
    at += count;
  }
  return replies;
}

}  // namespace dov::unpost
