#include "formats/mailbag_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "common/little_endian.h"
#include "common/version.h"

namespace dov::qwk {
namespace {

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t area_in_group = 23;

std::string_view until_zero(std::string_view text) {
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  return zero ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data())) : text;
}

// until_zero() for the short fields of a header: eight bytes at a time
// in place of a library call.
constexpr bool has_zero_byte(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  return ((word - ones) & ~word & highs) != 0;
}

std::string_view short_until_zero(std::string_view text) {
  std::size_t n = 0;
  for (std::uint64_t word; n + 8 <= text.size(); n += 8) {
    std::memcpy(&word, text.data() + n, 8);
    if (has_zero_byte(word)) break;
  }
  while (n < text.size() && text[n] != '\0') ++n;
  return text.substr(0, n);
}

// Appends to a string, for the texts written once per message: they are
// put together in a buffer on the stack and appended in one step when the
// appender goes.
class appender {
 public:
  explicit appender(std::string& out) : out_(out), base_(out.size()) {}
  ~appender() { out_.append(buf_, static_cast<std::size_t>(p_ - buf_)); }
  appender(const appender&) = delete;
  appender& operator=(const appender&) = delete;

  // More than any text written through one appender takes: an entry head
  // is at most 293 bytes, a summary line 82, an echo log line 104.
  static constexpr std::size_t capacity = 512;

  // The size the string will have.
  std::size_t size() const { return base_ + static_cast<std::size_t>(p_ - buf_); }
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
    const std::string_view v = short_until_zero(t);
    text(v);
    blanks(W - v.size());
  }
  // put_number_left()
  void number_left(unsigned n, std::size_t width) {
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


void put_line_end(std::string& out) { out.append(line_end); }

}  // namespace

std::string node_name(const char* pattern, char node) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && p[1] == 'c') {
      out.push_back(node);
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

std::array<std::uint8_t, index_record_layout::size> encode_index(const index_record& r) {
  std::array<std::uint8_t, index_record_layout::size> b{};
  little_endian::put16(b, 0, r.number);
  little_endian::put16(b, 2, r.area);
  little_endian::put16(b, 4, r.flags);
  little_endian::put16(b, 6, r.reference);
  little_endian::put32(b, 8, static_cast<std::uint32_t>(r.offset));
  return b;
}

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

void put_number_left(std::string& out, unsigned n, std::size_t width) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  const auto length = static_cast<std::size_t>(r.ptr - digits);
  out.append(digits, length);
  if (length < width) out.append(width - length, ' ');
}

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

const char* month_name(unsigned month) { return month >= 1 && month <= 12 ? month_names[month - 1] : unknown_month; }

std::array<char, date_text_length> entry_date(std::string_view day, unsigned month, std::string_view year,
                                              std::string_view hour_minute) {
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
  std::snprintf(year, sizeof year, "%02u", static_cast<unsigned>(t.year % 100 + 100) % 100);
  std::snprintf(buf, sizeof buf, "%2u %-3.3s %-2.2s  %2u:%2u:00", static_cast<unsigned>(t.day) % 100,
                month_name(static_cast<unsigned>(t.month)), year, static_cast<unsigned>(t.hour) % 100,
                static_cast<unsigned>(t.minute) % 100);
  std::string text = buf;
  for (std::size_t pos : {0, 11, 14})
    if (text[pos] == ' ') text[pos] = '0';
  return text;
}

std::string banner_line() {
  const std::string notice = std::string("DOV v") + version_text +
                             " - Kalvane Conversion System: Qwk2Kyr by the DOV developers";
  return "=   " + fixed(notice, 71) + "   =";
}

std::array<std::string, 4> file_header_lines(std::string_view board_id, std::string_view description) {
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "=-";
  return {rule, banner_line(), "=   QWK2KYR * " + fixed(board_id, 8) + " * " + fixed(description, 50) + "   =",
          std::string(entry_end)};
}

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
  const auto mark = [&](int line) {
    if (ends) ends[line] = a.size();
    a.line_end();
  };
  a.text("      To:  ");
  a.fixed<25>(e.to);
  a.text("  Message #:  ");
  a.number_left(e.number, 7);
  if (e.reference != 0) {
    // " %5u <Thread"
    char digits[appender::max_digits];
    const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, e.reference).ptr - digits);
    a.ch(' ');
    if (length < 5) a.blanks(5 - length);
    a.text(std::string_view(digits, length));
    a.text(" <Thread");
  }
  mark(0);
  a.text("    From:  ");
  a.fixed<25>(e.from);
  a.text("  Submitted:  ");
  a.fixed<date_text_length>(e.date_text);
  mark(1);
  a.text(" Subject:  ");
  a.fixed<25>(e.subject);
  a.text("     Status:  ");
  if (e.is_private)
    a.text("Private");
  else
    a.text("Public");
  mark(2);
  a.text("Received:  ");
  if (e.is_read)
    a.text("Yes");
  else
    a.text("No ");
  a.blanks(27);  // "%-30s"
  a.text(" Group:  ");
  a.text(until_zero(e.area_name.substr(0, std::min(area_in_group, e.area_name.size()))));
  a.text(" (");
  a.number_left(e.area, 0);
  a.text(")");
  mark(3);
  a.line_end();
}

}  // namespace

void put_entry_head(std::string& out, const entry_head& e) { put_head(out, e, nullptr); }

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
}

void put_echo_line(std::string& out, std::string_view area_name, std::string_view date_text, std::string_view to,
                   std::string_view from, std::string_view subject) {
  appender a(out);
  a.fixed<15>(area_name);
  a.ch(' ');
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
}

std::array<std::string, 4> entry_head_lines(const entry_head& e) {
  std::string text;
  std::size_t ends[4];
  put_head(text, e, ends);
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
