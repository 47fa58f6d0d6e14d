#include "qwk2kyr/mailbag_format.h"

#include <cstdio>

#include "common/decimal.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {
namespace {

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::size_t area_in_group = 23;

std::string_view until_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::string number_left(unsigned n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%-*u", width, n);
  return buf;
}

void put16(std::array<std::uint8_t, index_record_layout::size>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::array<std::uint8_t, index_record_layout::size> encode_index(const index_record& r) {
  std::array<std::uint8_t, index_record_layout::size> b{};
  put16(b, 0, r.number);
  put16(b, 2, r.area);
  put16(b, 4, r.flags);
  put16(b, 6, r.reference);
  const auto offset = static_cast<std::uint32_t>(r.offset);
  for (int i = 0; i < 4; ++i) b[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
  return b;
}

std::string fixed(std::string_view text, std::size_t width) {
  std::string out(until_zero(text).substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string at_most(std::string_view text, std::size_t n) { return std::string(until_zero(text).substr(0, n)); }

std::string starred(std::string text) {
  for (char& c : text)
    if (c == 0x1A || c == '\r' || c == '\n') c = '*';
  return text;
}

const char* month_name(unsigned month) { return month >= 1 && month <= 12 ? month_names[month - 1] : unknown_month; }

std::string message_date_text(const message_header& h) {
  // MM-DD-YY: the month is read as a number (it stops at the '-').
  const std::string_view d = h.date;
  return fixed(d.substr(3, 2), 2) + " " + fixed(month_name(read_decimal(d)), 3) + " " + fixed(d.substr(6, 2), 2) +
         "  " + fixed(h.time, 5) + ":00";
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
  const std::string notice = std::string("DOV v") + program_version +
                             " - Kalvane Conversion System: Qwk2Kyr by the DOV developers";
  return "=   " + fixed(notice, 71) + "   =";
}

std::array<std::string, 4> file_header_lines(std::string_view board_id, std::string_view description) {
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "=-";
  return {rule, banner_line(), "=   QWK2KYR * " + fixed(board_id, 8) + " * " + fixed(description, 50) + "   =",
          std::string(entry_end)};
}

unsigned message_area(std::uint8_t conference, const control_data& control) {
  if (conference > control.highest_area || control.areas[conference].empty()) return 0;
  return conference;
}

bool addressed_to_user(std::string_view to, std::string_view user_name) {
  const std::string a = fixed(to, user_name_length), b = fixed(user_name, user_name_length);
  for (std::size_t i = 0; i < user_name_length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::array<std::string, 4> message_entry_lines(const message_header& h, std::string_view area_name, unsigned area) {
  std::string line1 = "      To:  " + fixed(h.to, 25) + "  Message #:  " + number_left(h.number, 7);
  if (h.reference != 0) {
    char thread[32];
    std::snprintf(thread, sizeof thread, " %5u <Thread", static_cast<unsigned>(h.reference));
    line1 += thread;
  }
  const bool is_private = h.status == '+' || h.status == '*';
  const bool is_read = h.status == '-' || h.status == '*';
  return {line1, "    From:  " + fixed(h.from, 25) + "  Submitted:  " + message_date_text(h),
          " Subject:  " + fixed(h.subject, 25) + "     Status:  " + (is_private ? "Private" : "Public"),
          "Received:  " + fixed(is_read ? "Yes" : "No ", 30) + " Group:  " + at_most(area_name, area_in_group) + " (" +
              std::to_string(area) + ")"};
}

std::array<std::string, 4> bulletin_entry_lines(std::string_view user_name, unsigned counter, std::string_view sysop,
                                                std::string_view date_text, std::string_view file_name,
                                                std::string_view area0_name) {
  return {"      To:  " + fixed(user_name, 25) + "  Message #:  " + number_left(counter, 7),
          "    From:  " + fixed(sysop, 25) + "  Submitted:  " + std::string(date_text),
          " Subject:  " + fixed(file_name, 25) + "     Status:  Private",
          "Received:  " + fixed("Yes", 25) + "      Group:  " + at_most(area0_name, area_in_group) + " (0)"};
}

std::string bulletin_trailer(std::string_view description) {
  return std::string(" \xFE DOV ") + program_version + " \xFE " + at_most(description, std::string::npos);
}

std::string summary_line(unsigned number, std::string_view area_name, std::string_view from,
                         std::string_view subject) {
  return number_left(number, 5) + " " + fixed(area_name, 10) + " From: " + fixed(from, 22) + " Subj: " +
         fixed(subject, 25);
}

std::string echo_line(std::string_view area_name, std::string_view date_text, std::string_view to,
                      std::string_view from, std::string_view subject) {
  std::string date = at_most(date_text, 9);
  date.insert(0, date.size() < 9 ? 9 - date.size() : 0, ' ');
  return fixed(area_name, 15) + " " + date + " " + fixed(to, 25) + " " + fixed(from, 25) + " " + fixed(subject, 25) +
         " ";
}

}  // namespace dov::qwk
