/*
 * Builds the bytes and text that mailbag_writer stores for an entry: the binary index record, the
 * head of a message or bulletin, the summary line and the echo log line. The put_ functions append
 * to the caller's string without clearing it, so one buffer can serve many entries if the caller
 * clears it in between; the functions that return strings mostly wrap them. Header fields are cut
 * at a zero byte and then padded or limited to a column width. Control characters are starred in a
 * separate step, which has to come before a line end is added.
 */
#include "qwk2kyr/mailbag_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "common/decimal.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {
namespace {

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t area_in_group = 23;

// The empty case is kept away from memchr because an empty view may hold a null pointer.
std::string_view until_zero(std::string_view text) {
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  return zero ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())) : text;
}

// until_zero() for the short fields of a header: eight bytes at a time
// in place of a library call.
std::string_view short_until_zero(std::string_view text) {
  // Subtracting 1 from a zero byte borrows and sets its high bit, while ~word drops bytes whose
  // high bit was already set: 0x00 gives 0xFF & 0xFF & 0x80, but 0x80 gives 0x7F & 0x7F & 0x80 =
  // 0. The test only says that the word holds a zero; the byte loop below finds where, so byte
  // order does not matter.
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  std::size_t n = 0;
  for (std::uint64_t word; n + 8 <= text.size(); n += 8) {
    std::memcpy(&word, text.data() + n, 8);
    if (((word - ones) & ~word & highs) != 0) break;  // a zero byte among them
  }
  while (n < text.size() && text[n] != '\0') ++n;
  return text.substr(0, n);
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(std::array<std::uint8_t, index_record_layout::size>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put_line_end(std::string& out) { out.append(line_end); }

}  // namespace

std::array<std::uint8_t, index_record_layout::size> encode_index(const index_record& r) {
  std::array<std::uint8_t, index_record_layout::size> b{};
  put16(b, 0, r.number);
  put16(b, 2, r.area);
  put16(b, 4, r.flags);
  put16(b, 6, r.reference);
  // Made unsigned before shifting; offset 0x00012345 fills bytes 8 to 11 with 45 23 01 00.
  const auto offset = static_cast<std::uint32_t>(r.offset);
  for (int i = 0; i < 4; ++i) b[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
  return b;
}

// Appends exactly `width` bytes. The text is cut to the width before the padding is computed, so
// the subtraction cannot wrap; "AB" at width 5 gets three blanks.
void put_fixed(std::string& out, std::string_view text, std::size_t width) {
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

// The width is a minimum: a longer number is written in full and moves what follows to the right.
// Width 0 gives the digits alone.
void put_number_left(std::string& out, unsigned n, std::size_t width) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  const auto length = static_cast<std::size_t>(r.ptr - digits);
  out.append(digits, length);
  if (length < width) out.append(width - length, ' ');
}

// Replaces bytes in place, so the length and column positions stay as they were. Call it before
// appending the entry's own line end, which would be starred too.
void star_from(std::string& out, std::size_t from) {
  if (from >= out.size()) return;
  char* const begin = out.data() + from;
  char* const end = out.data() + out.size();
  for (const char c : {'\x1A', '\r', '\n'}) {
    for (char* p = begin; (p = static_cast<char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr;) {
      *p++ = '*';
      if (p == end) break;
    }
  }
}

// Month 0 or anything above 12 gives unknown_month instead of reading outside the table.
const char* month_name(unsigned month) { return month >= 1 && month <= 12 ? month_names[month - 1] : unknown_month; }

// "03-15-97" with "14:30" becomes "15 Mar 97  14:30:00". The date needs at least six characters,
// since substr throws when it starts past the end.
void put_message_date(std::string& out, const message_header& h) {
  // MM-DD-YY: the month is read as a number (it stops at the '-').
  const std::string_view d = h.date;
  put_fixed(out, d.substr(3, 2), 2);
  out.push_back(' ');
  put_fixed(out, month_name(read_decimal(d)), 3);
  out.push_back(' ');
  put_fixed(out, d.substr(6, 2), 2);
  out.append("  ");
  put_fixed(out, h.time, 5);
  out.append(":00");
}

std::string message_date_text(const message_header& h) {
  std::string out;
  put_message_date(out, h);
  return out;
}

std::string bulletin_date_text(const files::dos_time& t) {
  char buf[64];
  char year[8];
  // Adding 100 brings a negative remainder back into range; 2003 gives 3, then 103, then "03".
  std::snprintf(year, sizeof year, "%02u", static_cast<unsigned>(t.year % 100 + 100) % 100);
  // Each number is reduced below 100 so that it fills two columns, which the fixed positions
  // patched below depend on.
  std::snprintf(buf, sizeof buf, "%2u %-3.3s %-2.2s  %2u:%2u:00", static_cast<unsigned>(t.day) % 100,
                month_name(static_cast<unsigned>(t.month)), year, static_cast<unsigned>(t.hour) % 100,
                static_cast<unsigned>(t.minute) % 100);
  std::string text = buf;
  // The tens places of day, hour and minute: " 5 Mar 97   9: 7:00" becomes "05 Mar 97  09:07:00",
  // the same layout as a message's date.
  for (std::size_t pos : {0, 11, 14})
    if (text[pos] == ' ') text[pos] = '0';
  return text;
}

std::string banner_line() {
  const std::string notice = std::string("DOV v") + program_version +
                             " - Kalvane Conversion System: Qwk2Kyr by the DOV developers";
  return "=   " + fixed(notice, 71) + "   =";
}

// The banner and board lines both come to 79 characters, so their right borders line up: 4 + 71 +
// 4 and 14 + 8 + 3 + 50 + 4.
std::array<std::string, 4> file_header_lines(std::string_view board_id, std::string_view description) {
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "=-";
  return {rule, banner_line(), "=   QWK2KYR * " + fixed(board_id, 8) + " * " + fixed(description, 50) + "   =",
          std::string(entry_end)};
}

// A conference that is out of range or has no name is filed under area 0. The range is tested
// first, so the name is looked up only for a listed number.
unsigned message_area(std::uint8_t conference, const control_data& control) {
  if (conference > control.highest_area || control.areas[conference].empty()) return 0;
  return conference;
}

// Both names are compared as blank-padded fields, so trailing blanks do not count and two empty
// names match. Only a to z are folded; other bytes must be identical.
bool addressed_to_user(std::string_view to, std::string_view user_name) {
  char a[user_name_length], b[user_name_length];
  const std::string_view t = until_zero(to.substr(0, user_name_length));
  const std::string_view u = until_zero(user_name.substr(0, user_name_length));
  for (std::size_t i = 0; i < user_name_length; ++i) {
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
void put_head(std::string& out, const message_header& h, std::string_view area_name, unsigned area,
              std::size_t* ends) {
  // The position is taken before the line end is added and counts from the start of `out`, so a
  // caller wanting `ends` passes an empty string.
  const auto mark = [&](int line) {
    if (ends) ends[line] = out.size();
    put_line_end(out);
  };
  out.append("      To:  ");
  put_fixed(out, h.to, 25);
  out.append("  Message #:  ");
  put_number_left(out, h.number, 7);
  // Reference 0 adds nothing to the line. Otherwise the number is right-aligned in five columns
  // after a blank: 123 gives "   123 <Thread".
  if (h.reference != 0) {
    // " %5u <Thread"
    char digits[8];
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, h.reference).ptr - digits);
    out.push_back(' ');
    if (length < 5) out.append(5 - length, ' ');
    out.append(digits, length);
    out.append(" <Thread");
  }
  mark(0);
  // '*' means both private and read, '+' private only and '-' read only; any other status shows as
  // public and unread.
  const bool is_private = h.status == '+' || h.status == '*';
  const bool is_read = h.status == '-' || h.status == '*';
  out.append("    From:  ");
  put_fixed(out, h.from, 25);
  out.append("  Submitted:  ");
  put_message_date(out, h);
  mark(1);
  out.append(" Subject:  ");
  put_fixed(out, h.subject, 25);
  out.append("     Status:  ");
  out.append(is_private ? "Private" : "Public");
  mark(2);
  out.append("Received:  ");
  put_fixed(out, is_read ? "Yes" : "No ", 30);
  out.append(" Group:  ");
  put_at_most(out, area_name, area_in_group);
  out.append(" (");
  put_number_left(out, area, 0);
  out.append(")");
  mark(3);
  put_line_end(out);
}

}  // namespace

void put_message_head(std::string& out, const message_header& h, std::string_view area_name, unsigned area) {
  put_head(out, h, area_name, area, nullptr);
}

// Keeps the columns of put_head, but a bulletin has no header to read: it is shown as private,
// received and in area 0, with the running entry count as its number.
void put_bulletin_head(std::string& out, std::string_view user_name, unsigned counter, std::string_view sysop,
                       std::string_view date_text, std::string_view file_name, std::string_view area0_name) {
  out.append("      To:  ");
  put_fixed(out, user_name, 25);
  out.append("  Message #:  ");
  put_number_left(out, counter, 7);
  put_line_end(out);
  out.append("    From:  ");
  put_fixed(out, sysop, 25);
  out.append("  Submitted:  ");
  out.append(date_text);
  put_line_end(out);
  out.append(" Subject:  ");
  put_fixed(out, file_name, 25);
  out.append("     Status:  Private");
  put_line_end(out);
  out.append("Received:  ");
  put_fixed(out, "Yes", 25);
  out.append("      Group:  ");
  put_at_most(out, area0_name, area_in_group);
  out.append(" (0)");
  put_line_end(out);
  put_line_end(out);
}

std::string bulletin_trailer(std::string_view description) {
  std::string out = std::string(" \xFE DOV ") + program_version + " \xFE ";
  put_at_most(out, description, description.size());
  return out;
}

// Adds no line end, so the caller can star the fields first. The line is 77 characters for numbers
// up to five digits.
void put_summary_line(std::string& out, unsigned number, std::string_view area_name, std::string_view from,
                      std::string_view subject) {
  put_number_left(out, number, 5);
  out.push_back(' ');
  put_fixed(out, area_name, 10);
  out.append(" From: ");
  put_fixed(out, from, 22);
  out.append(" Subj: ");
  put_fixed(out, subject, 25);
}

void put_echo_line(std::string& out, std::string_view area_name, std::string_view date_text, std::string_view to,
                   std::string_view from, std::string_view subject) {
  put_fixed(out, area_name, 15);
  out.push_back(' ');
  // The first nine characters drop the time: "15 Mar 97  14:30:00" leaves "15 Mar 97". A shorter
  // date is padded on the left.
  const std::string_view date = until_zero(date_text.substr(0, std::min<std::size_t>(9, date_text.size())));
  out.append(9 - date.size(), ' ');
  out.append(date);
  out.push_back(' ');
  put_fixed(out, to, 25);
  out.push_back(' ');
  put_fixed(out, from, 25);
  out.push_back(' ');
  put_fixed(out, subject, 25);
  out.push_back(' ');
}

// Splits the head at the recorded ends, not by searching for line ends, which a field may contain.
// The blank fifth line is left out.
std::array<std::string, 4> message_entry_lines(const message_header& h, std::string_view area_name, unsigned area) {
  std::string text;
  std::size_t ends[4];
  put_head(text, h, area_name, area, ends);
  std::array<std::string, 4> lines;
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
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

}  // namespace dov::qwk
