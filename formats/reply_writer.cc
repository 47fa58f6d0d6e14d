/*
 * Turns one reply into the 128-byte blocks of the reply file. reply_blocks runs the whole path:
 * the subject lines and the converted text go through pack_text, the number of blocks that come
 * out goes into header_block, and the closing lines fill one last block. The body therefore has to
 * be packed before the header can be built. The functions share no state, and fixed-width fields
 * go through put_field, so short text gets blanks and long text is cut.
 */
#include "formats/reply_record.h"
#include "formats/reply_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii_case.h"
#include "platform/dos_text.h"

namespace dov::reply {

namespace {

// Writes `text` padded with blanks or cut to `size` bytes at `at`.
void put_field(qwk_block::bytes& block, std::size_t at, std::size_t size, std::string_view text) {
  // Runs over the field, not the text, so no byte of the field is left unset and no NUL gets in.
  for (std::size_t i = 0; i < size; ++i) {
    block[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
  }
}

}  // namespace

qwk_block::bytes padded_block(std::string_view text) {
  // Needs no fill first: put_field writes each of the 128 bytes.
  qwk_block::bytes block;
  put_field(block, 0, qwk_block::size, text);
  return block;
}

qwk_block::bytes first_block(std::string_view board_id) { return padded_block(board_id.substr(0, qwk_block::size)); }

std::string apply_name_case(std::string_view name, name_options options) {
  std::string out(name);
  if (options.upper) out = ascii_upper(out);
  // Proper case comes last, so with both flags set it decides: "mary_ann" goes to "MARY_ANN" and
  // then to "Mary_Ann".
  if (options.proper) {
    constexpr std::string_view word_starts = " -_,./";
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Looking back at an already changed character is fine, since casing leaves the separators
      // alone. The apostrophe is not among them: "O'BRIEN" gives "O'brien".
      const bool starts_word = i == 0 || word_starts.find(out[i - 1]) != std::string_view::npos;
      out[i] = starts_word ? ascii_upper(out[i]) : ascii_lower(out[i]);
    }
  }
  return out;
}

int month_number(const char (&letters)[3]) {
  static constexpr const char* months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 0; m < 12; ++m) {
    // `letters` has no closing NUL, so the three characters are compared one by one.
    if (ascii_upper(letters[0]) == months[m][0] && ascii_upper(letters[1]) == months[m][1] &&
        ascii_upper(letters[2]) == months[m][2]) {
      return m + 1;
    }
  }
  return 1;
}

qwk_block::bytes header_block(const reply_record& record, std::string_view sender, name_options options,
                       unsigned block_count) {
  qwk_block::bytes block;
  // Bytes that nothing below sets, such as the high conference byte for conferences under 256,
  // must read as blanks.
  block.fill(' ');
  block[qwk_block::status] = (record.flags & reply_flag_private) ? '*' : ' ';

  char number[16];
  std::snprintf(number, sizeof number, "%-7u", static_cast<unsigned>(record.conference));
  put_field(block, qwk_block::number, qwk_block::number_length, number);

  char month[8];
  std::snprintf(month, sizeof month, "%2d", month_number(record.month));
  std::string date_text = month;
  date_text += '-';
  date_text.append(record.day, 2);
  date_text += '-';
  date_text.append(record.year, 2);
  // "%2d" writes months 1 to 9 with a blank, and a day may carry one.
  if (date_text[0] == ' ') date_text[0] = '0';
  // Index 3 is the first digit of the day: " 5 Mar 91" has become "03- 5-91" and now turns into
  // "03-05-91".
  if (date_text[3] == ' ') date_text[3] = '0';
  put_field(block, qwk_block::date, qwk_block::date_length, date_text);

  put_field(block, qwk_block::time, qwk_block::time_length, std::string_view(record.time, qwk_block::time_length));

  // Cut and padded before the case rule, which is given exactly the 25 characters of the field.
  std::string to = record.addressee.substr(0, qwk_block::name_length);
  to.resize(qwk_block::name_length, ' ');
  put_field(block, qwk_block::to, qwk_block::name_length, apply_name_case(to, options));
  put_field(block, qwk_block::from, qwk_block::name_length, sender);
  put_field(block, qwk_block::subject, qwk_block::name_length, record.subject);
  put_field(block, qwk_block::password, qwk_block::password_length, "");

  char reference[16];
  std::snprintf(reference, sizeof reference, "%-8u", static_cast<unsigned>(record.reference));
  put_field(block, qwk_block::reference, qwk_block::reference_length, reference);

  char blocks[16];
  // A seventh digit would be cut off by put_field, hence the limit in max_reply_blocks.
  std::snprintf(blocks, sizeof blocks, "%-6u", block_count);
  put_field(block, qwk_block::blocks, qwk_block::blocks_length, blocks);

  block[qwk_block::active] = qwk_block::active_flag;
  block[qwk_block::conference] = static_cast<std::uint8_t>(record.conference & 0xFF);
  // Low byte first: conference 300 is stored as 0x2C, 0x01.
  if (record.conference > 0xFF) block[qwk_block::conference + 1] = static_cast<std::uint8_t>(record.conference >> 8);
  put_field(block, reply_blank_tail, qwk_block::size - reply_blank_tail, "");
  return block;
}

namespace {

// The body blocks of a text as dos_text gives it.
std::vector<qwk_block::bytes> pack_text(std::string_view text, std::uint16_t wrap_width) {
  dos::piece_reader pieces(text);
  const std::size_t width = wrap_width;
  std::vector<qwk_block::bytes> blocks;
  std::string pending;
  pending.reserve(3 * qwk_block::size);
  std::string piece;

  // Takes off one block at most, and only when more than a block is pending, so exactly 128 bytes
  // wait for the last loop. That loop also drains whatever else is left.
  auto cut_block = [&] {
    if (pending.size() > qwk_block::size) {
      blocks.push_back(padded_block(std::string_view(pending).substr(0, qwk_block::size)));
      pending.erase(0, qwk_block::size);
    }
  };

  while (!pieces.at_end()) {
    // A line is wrapped whole: reading it in pieces would cut a word in
    // two wherever a piece ends.
    piece.assign(*pieces.next(text.size()));
    // The blank counts towards the width. With width 77, 76 letters keep it; after 77 letters it
    // is the 78th character, becomes the break and disappears.
    if (piece.back() == '\n') piece.back() = ' ';
    std::string_view t = piece;
    while (t.size() > width) {
      std::size_t brk = 0;
      // t[width] exists because `t` is longer than `width`. The search stops at 1: a break at 0
      // would give an empty line. `wrap_width` must be at least 1, as each pass has to shorten
      // `t`.
      for (std::size_t k = width; k >= 1; --k) {
        if (t[k] == ' ') {
          brk = k;
          break;
        }
      }
      if (brk != 0) {
        pending.append(t.substr(0, brk));
        // The blank at the break is dropped too; the line end takes its place.
        t.remove_prefix(brk + 1);
      } else {
        pending.append(t.substr(0, width));
        t.remove_prefix(width);
      }
      pending.push_back(static_cast<char>(qwk_block::line_end));
      cut_block();
    }
    // Nothing remains when the break fell on the line's final blank; adding a line end then would
    // make an extra empty line.
    if (!t.empty()) {
      pending.append(t);
      pending.push_back(static_cast<char>(qwk_block::line_end));
    }
    cut_block();
  }
  // Nothing is left behind: whatever is still pending fills the last
  // blocks, the very last one padded.
  while (!pending.empty()) {
    blocks.push_back(padded_block(std::string_view(pending).substr(0, qwk_block::size)));
    pending.erase(0, std::min(pending.size(), qwk_block::size));
  }
  return blocks;
}

}  // namespace

std::vector<qwk_block::bytes> pack_body(std::string_view raw, std::uint16_t wrap_width) {
  return pack_text(dos::dos_text(raw), wrap_width);
}

std::string subject_lines(std::string_view subject) {
  if (subject.size() <= qwk_block::name_length) return {};
  std::string lines(subject_line_start);
  for (const char c : subject)
    lines.push_back(c == '\r' || c == '\n' || c == dos::dos_end_of_file || c == static_cast<char>(qwk_block::line_end) ? ' ' : c);
  // The second line end makes the empty line, which pack_text stores as a blank and 0xE3.
  lines += "\n\n";
  return lines;
}

std::string blocks_text(const std::vector<qwk_block::bytes>& blocks) {
  std::string out;
  out.reserve(blocks.size() * qwk_block::size);
  for (const qwk_block::bytes& b : blocks) out.append(reinterpret_cast<const char*>(b.data()), b.size());
  return out;
}

std::string reply_blocks(const reply_record& record, std::string_view sender, std::string_view text,
                         std::string_view trailer, std::uint16_t wrap_width, name_options options) {
  // dos_text sees only the reply text, so subject_lines has to replace line ends and 0x1A in the
  // subject itself.
  const std::vector<qwk_block::bytes> body = pack_text(subject_lines(record.subject) + dos::dos_text(text), wrap_width);
  // The header and the closing block count as well: an empty body gives 2.
  const unsigned block_count = static_cast<unsigned>(1 + body.size() + 1);
  const qwk_block::bytes header = header_block(record, sender, options, block_count);
  const qwk_block::bytes closing = padded_block(trailer.substr(0, qwk_block::size));

  std::string out;
  out.reserve(block_count * qwk_block::size);
  auto add = [&out](const qwk_block::bytes& b) { out.append(reinterpret_cast<const char*>(b.data()), b.size()); };
  add(header);
  for (const qwk_block::bytes& b : body) add(b);
  add(closing);
  return out;
}

}  // namespace dov::reply
