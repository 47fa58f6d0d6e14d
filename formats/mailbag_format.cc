/*
 * Writes the texts and records of a mailbag and reads some of them back. Message heads and the
 * summary and echo lines are laid out in fixed columns through a stack buffer and reach the
 * caller's string in one append; index records are packed and unpacked at fixed byte offsets. The
 * parsers for the board line and the entry head depend on the same labels, widths and columns as
 * the writers, so a change to one side has to be made on the other. Malformed input to a parser
 * gives nullopt.
 */
#include "formats/mailbag_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/little_endian.h"
#include "common/version.h"
#include "platform/dos_text.h"

namespace dov::mailbag {
namespace {

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An empty view may hold a null pointer, which memchr must not be given even for a length of zero.
std::string_view until_zero(std::string_view text) {
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  return zero ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())) : text;
}

// until_zero() for the short fields of a header: eight bytes at a time
// in place of a library call.
constexpr bool has_zero_byte(std::uint64_t word) {
  // Subtracting 1 from a zero byte borrows and sets its high bit: 0x00 becomes 0xFF. The ~word
  // part drops bytes whose high bit was set already, such as 0xFE. A borrow can wrongly mark a
  // byte only above a real zero byte, so the yes or no answer is exact, though not the position.
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  return ((word - ones) & ~word & highs) != 0;
}

std::string_view short_until_zero(std::string_view text) {
  std::size_t n = 0;
  for (std::uint64_t word; n + 8 <= text.size(); n += 8) {
    // memcpy allows any alignment, and byte order does not matter because only the presence of a
    // zero is tested. The loop after this one then finds the exact place within the word, or goes
    // through the last bytes that fill no word; 25 bytes make three words and one byte.
    std::memcpy(&word, text.data() + n, 8);
    if (has_zero_byte(word)) break;
  }
  while (n < text.size() && text[n] != '\0') ++n;
  return text.substr(0, n);
}

// Appends to a string, for the texts written once per message: they are
// put together in a buffer on the stack and appended in one step by done()
// (not by a destructor: an append that finds no memory throws, and from a
// destructor that would end the program).
class appender {
 public:
  explicit appender(std::string& out) : out_(out), base_(out.size()) {}
  // Nothing reaches the string until this is called. The reset afterwards lets the same appender
  // start another text, with size() counting from the new end.
  void done() {
    out_.append(buf_, static_cast<std::size_t>(p_ - buf_));
    p_ = buf_;
    base_ = out_.size();
  }
  appender(const appender&) = delete;
  appender& operator=(const appender&) = delete;

  // More than any text written through one appender takes: an entry head
  // is at most 293 bytes, a summary line 82, an echo log line 104.
  static constexpr std::size_t capacity = 512;

  // The size the string will have.
  std::size_t size() const { return base_ + static_cast<std::size_t>(p_ - buf_); }
  // N counts the literal's closing zero byte, so N - 1 bytes are copied. The writers do not check
  // the room left: everything written between two calls of done() must fit into capacity.
  template <std::size_t N>
  void text(const char (&literal)[N]) {
    std::memcpy(p_, literal, N - 1);
    p_ += N - 1;
  }
  void text(std::string_view t) {
    if (!t.empty()) std::memcpy(p_, t.data(), t.size());
    p_ += t.size();
  }
  void ch(char c) { *p_++ = c; }
  void blanks(std::size_t n) {
    std::memset(p_, ' ', n);
    p_ += n;
  }
  // put_fixed(): a header field, at least W bytes long, is copied whole and
  // blanked from its first zero byte on.
  template <std::size_t W>
  void fixed(std::string_view t) {
    // With at least W bytes to read, a copy of constant length is enough, and the part from the
    // zero byte on is overwritten. For W = 25 and "Bob" followed by a zero byte, n ends at 3 and
    // 22 blanks are set; with no zero byte the memset has length 0.
    if (t.size() >= W) {
      std::memcpy(p_, t.data(), W);
      std::size_t n = 0;
      for (std::uint64_t word; n + 8 <= W; n += 8) {
        std::memcpy(&word, t.data() + n, 8);
        if (has_zero_byte(word)) break;
      }
      while (n < W && t[n] != '\0') ++n;
      std::memset(p_ + n, ' ', W - n);
      p_ += W;
      return;
    }
    // A shorter view must not be read up to W, so only its own text is copied and the rest padded.
    const std::string_view v = short_until_zero(t);
    text(v);
    blanks(W - v.size());
  }
  // put_number_left()
  void number_left(unsigned n, std::size_t width) {
    // The width is a minimum: 42 in width 7 gets five blanks after it, while a longer number is
    // written in full and moves what follows to the right.
    char* const start = p_;
    p_ = std::to_chars(p_, p_ + max_digits, n).ptr;
    const auto length = static_cast<std::size_t>(p_ - start);
    if (length < width) blanks(width - length);
  }
  void line_end() { text("\r\n"); }

  static constexpr std::size_t max_digits = 10;  // of an unsigned

 private:
  std::string& out_;
  std::size_t base_;
  char buf_[capacity];
  char* p_ = buf_;
};

}  // namespace

std::string node_name(const char* pattern, char node) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    // Looking one character ahead is fine even at the last one, where p[1] is the closing zero.
    // Any other '%' is copied as it stands.
    if (p[0] == '%' && p[1] == 'c') {
      out.push_back(node);
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

index_bytes encode_index(const index_record& r) {
  index_bytes b{};
  namespace layout = index_record_layout;
  little_endian::put16(b, layout::number_offset, r.number);
  little_endian::put16(b, layout::area_offset, r.area);
  little_endian::put16(b, layout::flags_offset, r.flags);
  little_endian::put16(b, layout::reference_offset, r.reference);
  // The signed offset is stored as its 32-bit pattern, and decode_index_at() casts it back, so
  // negative values survive the round trip.
  little_endian::put32(b, layout::entry_offset, static_cast<std::uint32_t>(r.offset));
  return b;
}

namespace {

// A template so that the byte array and the string view share one decoder; the caller must have
// made sure of 12 bytes.
template <class Bytes>
index_record decode_index_at(const Bytes& bytes) {
  namespace layout = index_record_layout;
  index_record r;
  r.number = little_endian::get16(bytes, layout::number_offset);
  r.area = little_endian::get16(bytes, layout::area_offset);
  r.flags = little_endian::get16(bytes, layout::flags_offset);
  r.reference = little_endian::get16(bytes, layout::reference_offset);
  r.offset = static_cast<std::int32_t>(little_endian::get32(bytes, layout::entry_offset));
  return r;
}

}  // namespace

index_record decode_index(const index_bytes& b) { return decode_index_at(b); }

std::optional<index_record> decode_index(std::string_view bytes) {
  if (bytes.size() < index_record_layout::size) return std::nullopt;
  return decode_index_at(bytes);
}

std::optional<std::vector<index_record>> decode_index_file(std::string_view bytes) {
  // An empty file passes this test and gives an empty list, not nullopt.
  if (bytes.size() % index_record_layout::size != 0) return std::nullopt;
  std::vector<index_record> records;
  records.reserve(bytes.size() / index_record_layout::size);
  // The length is a multiple of 12, so each slice is a whole record and the optional always holds
  // a value.
  for (std::size_t at = 0; at < bytes.size(); at += index_record_layout::size)
    records.push_back(*decode_index(bytes.substr(at, index_record_layout::size)));
  return records;
}

void put_fixed(std::string& out, std::string_view text, std::size_t width) {
  // Cutting to width first keeps t no longer than width, so the subtraction for the padding cannot
  // wrap around.
  const std::string_view t = short_until_zero(text.substr(0, width));
  out.append(t);
  out.append(width - t.size(), ' ');
}

std::string fixed(std::string_view text, std::size_t width) {
  std::string out;
  put_fixed(out, text, width);
  return out;
}

void put_at_most(std::string& out, std::string_view text, std::size_t n) {
  out.append(until_zero(text.substr(0, std::min(n, text.size()))));
}

void put_number_left(std::string& out, unsigned n, std::size_t width) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  const auto length = static_cast<std::size_t>(r.ptr - digits);
  out.append(digits, length);
  if (length < width) out.append(width - length, ' ');
}

void star_from(std::string& out, std::size_t from) {
  // Besides having nothing to do, this keeps begin below end for the searches that follow.
  if (from >= out.size()) return;
  char* const begin = out.data() + from;
  char* const end = out.data() + out.size();
  // One search through the text for each of the three characters. These would disturb a reader
  // that goes line by line: CR and LF belong to line ends, and 0x1A ends a DOS text. Callers pass
  // `from` to spare what already stands in the string.
  for (const char c : {'\x1A', '\r', '\n'}) {
    for (char* p = begin; (p = static_cast<char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr;) {
      *p++ = '*';
      if (p == end) break;
    }
  }
}

const char* month_name(unsigned month) { return month >= 1 && month <= 12 ? month_names[month - 1] : unknown_month; }

std::array<char, date_text_length> entry_date(std::string_view day, unsigned month, std::string_view year,
                                              std::string_view hour_minute) {
  // Left uninitialized, so the widths given to put() must add up to the whole array:
  // 2+1+3+1+2+2+5+3 = 19. The month thus starts at column 3, the year at 7 and the time at 11.
  std::array<char, date_text_length> out;
  std::size_t at = 0;
  const auto put = [&](std::string_view text, std::size_t width) {
    const std::string_view t = short_until_zero(text.substr(0, width));
    std::copy(t.begin(), t.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at + t.size()), width - t.size(), ' ');
    at += width;
  };
  put(day, 2);
  put(" ", 1);
  put(month_name(month), 3);
  put(" ", 1);
  put(year, 2);
  put("  ", 2);
  put(hour_minute, 5);
  put(":00", 3);
  return out;
}

std::string bulletin_date_text(const files::dos_time& t) {
  char buf[64];
  char year[8];
  // Adding 100 keeps a negative remainder from turning into a huge unsigned number. 2024 gives
  // "24" and 2005 gives "05".
  std::snprintf(year, sizeof year, "%02u", static_cast<unsigned>(t.year % 100 + 100) % 100);
  // The remainders by 100 hold each number to two columns, which the fixed positions below rely
  // on.
  std::snprintf(buf, sizeof buf, "%2u %-3.3s %-2.2s  %2u:%2u:00", static_cast<unsigned>(t.day) % 100,
                month_name(static_cast<unsigned>(t.month)), year, static_cast<unsigned>(t.hour) % 100,
                static_cast<unsigned>(t.minute) % 100);
  std::string text = buf;
  // Positions 0, 11 and 14 are the tens of day, hour and minute, which "%2u" leaves blank below
  // 10: " 5 Mar 24   7: 4:00" becomes "05 Mar 24  07:04:00".
  for (const std::size_t pos : {std::size_t{0}, std::size_t{11}, std::size_t{14}})
    if (text[pos] == ' ') text[pos] = '0';
  return text;
}

std::string banner_line() {
  const std::string notice = std::string("DOV v") + version_text +
                             " - Kalvane Conversion System: Qwk2Kyr by the DOV developers";
  // 4 + 71 + 4 columns make the 79 of the line; a longer notice is cut.
  return "=   " + fixed(notice, 71) + "   =";
}

std::array<std::string, header_line_count> file_header_lines(std::string_view board_id, std::string_view description) {
  std::string rule;
  // Forty pairs make 80 characters, which still fit the 81 that parse_mailbag_header() reads at a
  // time. A rule longer than that would be read as two lines and the board line would no longer be
  // the third.
  for (int i = 0; i < 40; ++i) rule += "=-";
  const std::string board_line = "=   " + std::string(header_tag) + " * " + fixed(board_id, board_id_length) + " * " +
                                 fixed(description, board_description_length) + "   =";
  return {rule, banner_line(), board_line, std::string(entry_end)};
}

bool board_id_usable(std::string_view id) {
  if (id.empty() || id.front() == '-' || id.front() == '.') return false;
  for (const char c : id) {
    // As a signed char, a byte from 0x80 up would be negative and fail the test against 0x20;
    // letters beyond ASCII are allowed.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::optional<board_header> parse_mailbag_header(std::string_view bytes) {
  const std::string text = dos::dos_text(bytes);
  dos::piece_reader lines(text);
  std::optional<std::string_view> line;
  // Reads on to the third line and keeps only that one.
  for (std::size_t i = 0; i < header_board_line; ++i) {
    line = lines.next(header_read_limit);
    if (!line) return std::nullopt;
  }
  // A line may hold a NUL; the line buffer ends there.
  std::string_view rest = until_zero(*line);
  rest = rest.size() > header_prefix_length ? rest.substr(header_prefix_length) : std::string_view();
  rest = dos::trim_white(rest);
  // A line tagged by fido_header_tag fails here too, so such a mailbag gives nullopt.
  if (rest.substr(0, header_tag.size()) != header_tag) return std::nullopt;

  std::vector<std::string_view> fields;
  for (;;) {
    // Splits at every star. The last field has none after it, so substr() with npos takes the
    // rest; a star in the description only makes extra fields, which are ignored.
    const std::size_t star = rest.find('*');
    fields.push_back(rest.substr(0, star));
    if (star == std::string_view::npos) break;
    rest.remove_prefix(star + 1);
  }
  if (fields.size() < 3) return std::nullopt;

  board_header board;
  board.board_id = std::string(dos::trim_white(fields[1]).substr(0, board_id_length));
  // Cut before trimming, unlike the identifier above. On a line from file_header_lines() the blank
  // after the star uses one of the 25 characters, leaving 24 of the description, and the closing
  // '=' is cut off.
  board.board_text = std::string(dos::trim_white(fields[2].substr(0, board_text_limit)));
  if (!board_id_usable(board.board_id)) return std::nullopt;
  return board;
}

// Both names are padded to 25 columns as they are compared, so "Bob" equals "BOB" with trailing
// blanks, and names that differ only after column 25 are equal. Only ASCII letters are folded;
// other bytes must match exactly.
bool addressed_to_user(std::string_view to, std::string_view user_name) {
  char a[name_field_length], b[name_field_length];
  const std::string_view t = short_until_zero(to.substr(0, name_field_length));
  const std::string_view u = short_until_zero(user_name.substr(0, name_field_length));
  for (std::size_t i = 0; i < name_field_length; ++i) {
    a[i] = i < t.size() ? t[i] : ' ';
    b[i] = i < u.size() ? u[i] : ' ';
    if (a[i] >= 'a' && a[i] <= 'z') a[i] = static_cast<char>(a[i] - 'a' + 'A');
    if (b[i] >= 'a' && b[i] <= 'z') b[i] = static_cast<char>(b[i] - 'a' + 'A');
    if (a[i] != b[i]) return false;
  }
  return true;
}

namespace {

// Lines 1 to 5 of a message entry; `ends` (when given) receives where the
// text of lines 1 to 4 ends. Fields are copied as they stand, so a line
// end inside a field does not tell where a line ends.
void put_head(std::string& out, const entry_head& e, std::size_t* ends) {
  appender a(out);
  // Notes the end before CR LF is added. size() counts the string's earlier content and the text
  // still in the buffer, so the ends are offsets into `out` although nothing has been appended
  // yet.
  const auto mark = [&](int line) {
    if (ends) ends[line] = a.size();
    a.line_end();
  };
  a.text(to_label);
  a.fixed<name_field_length>(e.to);
  a.text(number_label);
  a.number_left(e.number, number_width);
  if (e.reference != 0) {
    // " %5u <Thread"
    char digits[appender::max_digits];
    // The reference is aligned to the right, unlike the message number: 42 comes out as one blank,
    // three more blanks, "42" and the thread mark. parse_entry_head() finds it as the last word
    // before that mark.
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, e.reference).ptr - digits);
    a.ch(' ');
    if (length < 5) a.blanks(5 - length);
    a.text(std::string_view(digits, length));
    a.text(thread_mark);
  }
  mark(0);
  a.text(from_label);
  a.fixed<name_field_length>(e.from);
  a.text(date_label);
  a.fixed<date_text_length>(e.date_text);
  mark(1);
  a.text(subject_label);
  a.fixed<name_field_length>(e.subject);
  a.text(status_label);
  a.text(e.is_private ? private_text : public_text);
  mark(2);
  a.text(received_label);
  a.text(e.is_read ? received_text : not_received_text);
  // 50 - 9 - 11 - 3 = 27 blanks, so the group label ends where column 50 begins. "No " carries a
  // blank to be as long as "Yes".
  a.blanks(second_value_column - group_label.size() - received_label.size() - received_text.size());  // "%-30s"
  a.text(group_label);
  // Not padded, so the area number follows the name directly and the closing parenthesis ends the
  // line.
  a.text(until_zero(e.area_name.substr(0, std::min(group_name_length, e.area_name.size()))));
  a.text(" (");
  a.number_left(e.area, 0);
  a.text(")");
  mark(3);
  a.line_end();
  a.done();
}

}  // namespace

void put_entry_head(std::string& out, const entry_head& e) { put_head(out, e, nullptr); }

void put_bulletin_head(std::string& out, std::string_view user_name, unsigned counter, std::string_view sysop,
                       std::string_view date_text, std::string_view file_name, std::string_view area0_name) {
  // Filled by position: the user is the addressee, the sysop the sender, the file name the subject
  // and the counter the message number. Reordering the fields of entry_head would silently change
  // this.
  put_entry_head(out, {user_name, sysop, file_name, date_text, counter, 0, true, true, area0_name, 0});
}

std::string bulletin_trailer(std::string_view description) {
  std::string out = std::string(" \xFE DOV ") + version_text + " \xFE ";
  put_at_most(out, description, description.size());
  return out;
}

void put_summary_line(std::string& out, unsigned number, std::string_view area_name, std::string_view from,
                      std::string_view subject) {
  appender a(out);
  a.number_left(number, 5);
  a.ch(' ');
  a.fixed<10>(area_name);
  a.text(" From: ");
  a.fixed<22>(from);
  a.text(" Subj: ");
  a.fixed<25>(subject);
  a.done();
}

void put_echo_line(std::string& out, std::string_view area_name, std::string_view date_text, std::string_view to,
                   std::string_view from, std::string_view subject) {
  appender a(out);
  a.fixed<15>(area_name);
  a.ch(' ');
  // Nine characters hold the "DD Mon YY" part of an entry date and leave out the time. A shorter
  // date is aligned to the right, with its blanks in front.
  const std::string_view date = until_zero(date_text.substr(0, std::min<std::size_t>(9, date_text.size())));
  a.blanks(9 - date.size());
  a.text(date);
  a.ch(' ');
  a.fixed<25>(to);
  a.ch(' ');
  a.fixed<25>(from);
  a.ch(' ');
  a.fixed<25>(subject);
  a.ch(' ');
  a.done();
}

std::array<std::string, 4> entry_head_lines(const entry_head& e) {
  std::string text;
  std::size_t ends[4];
  put_head(text, e, ends);
  std::array<std::string, 4> lines;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Cut at the noted ends and not at the first CR LF found, since a field may hold a line end of
    // its own.
    lines[i] = text.substr(at, ends[i] - at);
    at = ends[i] + line_end.size();
  }
  return lines;
}

std::string summary_line(unsigned number, std::string_view area_name, std::string_view from,
                         std::string_view subject) {
  std::string out;
  put_summary_line(out, number, area_name, from, subject);
  return out;
}

std::string echo_line(std::string_view area_name, std::string_view date_text, std::string_view to,
                      std::string_view from, std::string_view subject) {
  std::string out;
  put_echo_line(out, area_name, date_text, to, from, subject);
  return out;
}

std::string starred(std::string text) {
  star_from(text, 0);
  return text;
}

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string without_trailing_blanks(std::string_view text) {
  // Only blanks are removed, as those are what the writer pads with; a tab at the end of a field
  // stays.
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The line's text between two columns; false when the labels that stand
// before them are not where they belong.
bool has_labels(std::string_view line, std::string_view first, std::string_view second) {
  // The length is tested first because substr() throws when its start lies past the end. The
  // second label must end right at column 50, so a 14-character label starts at 36.
  return line.size() >= second_value_column && line.substr(0, first.size()) == first &&
         line.substr(second_value_column - second.size(), second.size()) == second;
}

std::string_view first_value(std::string_view line) {
  // 50 - 11 - 14 = 25 columns, the width of a name field. has_labels() must have accepted the line
  // before.
  return line.substr(value_column, second_value_column - value_column - number_label.size());
}

// A number as put_number_left() writes it: digits, then blanks.
std::optional<unsigned> number_at(std::string_view text) {
  unsigned value = 0;
  // from_chars() skips no blanks and takes no sign for an unsigned, so the text must begin with a
  // digit. A number too large for unsigned gives nullopt; what follows the digits is not looked
  // at.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr == text.data()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<parsed_head> parse_entry_head(const std::array<std::string_view, 4>& lines) {
  // first_value() uses the length of number_label for all three lines, which holds only while the
  // three second labels are equally long.
  static_assert(to_label.size() == value_column && number_label.size() == date_label.size() &&
                number_label.size() == status_label.size());
  const std::string_view to = lines[0], from = lines[1], subject = lines[2], received = lines[3];
  if (!has_labels(to, to_label, number_label) || !has_labels(from, from_label, date_label) ||
      !has_labels(subject, subject_label, status_label) || received.substr(0, received_label.size()) != received_label)
    return std::nullopt;

  parsed_head h;
  h.to = without_trailing_blanks(first_value(to));
  h.from = without_trailing_blanks(first_value(from));
  h.subject = without_trailing_blanks(first_value(subject));

  // "<number, 7>" and, answering another, " <reference, 5> <Thread".
  std::string_view numbers = to.substr(second_value_column);
  const auto number = number_at(numbers);
  if (!number) return std::nullopt;
  h.number = *number;
  if (numbers.size() > thread_mark.size() && numbers.substr(numbers.size() - thread_mark.size()) == thread_mark) {
    numbers = numbers.substr(0, numbers.size() - thread_mark.size());
    // For number 42 answering 7 the text left is "42", ten blanks and "7", so the part after the
    // last blank is the reference. A thread mark without a number before it rejects the whole
    // head.
    const std::size_t start = numbers.find_last_of(' ');
    const auto reference = start == std::string_view::npos ? std::nullopt : number_at(numbers.substr(start + 1));
    if (!reference) return std::nullopt;
    h.reference = *reference;
  }

  h.date_text = std::string(from.substr(second_value_column, date_text_length));
  const std::string_view status = subject.substr(second_value_column);
  // The status must be the whole rest of the line; even a trailing blank makes the head invalid.
  if (status == private_text)
    h.is_private = true;
  else if (status != public_text)
    return std::nullopt;

  // "Received:  Yes|No " then, after the blanks, " Group:  <name> (<area>)".
  const std::string_view answer = received.substr(received_label.size(), received_text.size());
  if (answer == received_text)
    h.is_read = true;
  else if (answer != not_received_text)
    return std::nullopt;
  // The length test comes first again, so that the substr() calls here and below start inside the
  // line.
  if (received.size() < second_value_column || received.back() != ')' ||
      received.substr(second_value_column - group_label.size(), group_label.size()) != group_label)
    return std::nullopt;
  const std::string_view group = received.substr(second_value_column, received.size() - 1 - second_value_column);
  // The last " (" is taken because an area name may hold one itself: "Chat (old) (12)" gives the
  // name "Chat (old)" and area 12.
  const std::size_t open = group.rfind(" (");
  if (open == std::string_view::npos) return std::nullopt;
  const auto area = number_at(group.substr(open + 2));
  // number_at() ignores what follows the digits, so the number's own length must account for the
  // rest of the text. This rejects "12x" and also "012".
  if (!area || open + 2 + std::to_string(*area).size() != group.size()) return std::nullopt;
  h.area = *area;
  h.area_name = std::string(group.substr(0, open));
  return h;
}

std::string areas_file_bytes(const std::array<std::string, area_count>& areas) {
  // Area 0 keeps its place with two empty names, so an entry's position still tells its area
  // number.
  std::string out = "||";
  for (std::size_t a = 1; a < area_count; ++a) {
    const std::string& name = areas[a];
    // The short name comes first, cut to 16 characters, then the full one: "General" gives
    // "General|General|", and an area without a name "||".
    out += name.substr(0, area_short_name);
    out += '|';
    out += name;
    out += '|';
  }
  return out;
}

std::vector<std::uint8_t> access_file_bytes() {
  std::vector<std::uint8_t> out(area_count * access_record_size, 0);
  // 256 records of 7 bytes make 1792 bytes; only the first byte of each is set, the other six stay
  // zero.
  for (std::size_t a = 0; a < area_count; ++a) out[a * access_record_size] = access_record_mark;
  return out;
}

std::string bag_id(std::string_view board_id, char node) {
  // Cut first and trimmed after, so leading blanks count towards the 7 characters: two blanks and
  // "ABCDEFG" leave "ABCDE", which becomes "ABCDE__" and the node.
  std::string_view id = board_id.substr(0, bag_id_length - 1);
  while (!id.empty() && is_white(id.front())) id.remove_prefix(1);
  while (!id.empty() && is_white(id.back())) id.remove_suffix(1);
  std::string out = id.empty() ? std::string("DOV") + version_code : std::string(id);
  // Pads a short text and cuts a long one, so the node is the eighth character in either case,
  // also when the fallback text is used.
  out.resize(bag_id_length - 1, '_');
  out.push_back(node);
  return out;
}

}  // namespace dov::mailbag
