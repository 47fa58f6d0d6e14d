/*
 * Maps a parsed QWK header onto the head of a mailbag entry. The area and its name are passed in
 * by the caller, and both renderings, one text or four separate values, are built from the same
 * head, so their fields agree. Nothing is kept between calls.
 */
#include "qwk2kyr/message_head.h"

#include <algorithm>

#include "common/decimal.h"

namespace dov::qwk {
namespace {

// The views of the result point into `h`, `area_name` and `date`.
mailbag::entry_head head_of(const message_header& h, std::string_view area_name, unsigned area,
                   const std::array<char, mailbag::date_text_length>& date) {
  mailbag::entry_head e;
  e.to = h.to;
  e.from = h.from;
  e.subject = h.subject;
  e.date_text = std::string_view(date.data(), date.size());
  e.number = h.number;
  e.reference = h.reference;
  // '*' sets both flags, '+' only private and '-' only read; with other letters the entry is
  // public and unread.
  e.is_private = h.status == '+' || h.status == '*';
  e.is_read = h.status == '-' || h.status == '*';
  e.area_name = area_name;
  e.area = area;
  return e;
}

}  // namespace

std::array<char, mailbag::date_text_length> message_date(const message_header& h) {
  // MM-DD-YY: the month is read as a number (it stops at the '-').
  const std::string_view d = h.date;
  // The bounds keep substr from throwing on a short date. "07-04-91" gives day "04", month 7 and
  // year "91".
  return mailbag::entry_date(d.substr(std::min<std::size_t>(3, d.size()), 2), read_decimal(d),
                    d.substr(std::min<std::size_t>(6, d.size()), 2), h.time);
}

void put_message_date(std::string& out, const message_header& h) {
  const auto date = message_date(h);
  out.append(date.data(), date.size());
}

std::string message_date_text(const message_header& h) {
  std::string out;
  put_message_date(out, h);
  return out;
}

unsigned message_area(std::uint16_t conference, const control_data& control) {
  // The full number goes first: 0x2005 is looked up as 8197, and only if that fails as 5.
  if (control.table) {
    if (const auto area = control.table->area_of(conference)) return *area;
    // Reply packets (and some older boards) leave byte 124 a blank below
    // conference 256.
    if (conference >> 8 == ' ') return control.table->area_of(conference & 0xFF).value_or(0);
    return 0;
  }
  // Numbers above 255 fold: 300 is looked up as area 44.
  const unsigned low = conference & 0xFF;
  if (low > control.highest_area || control.areas[low].empty()) return 0;
  return low;
}

void put_message_head(std::string& out, const message_header& h, std::string_view area_name, unsigned area) {
  // The head only views this array, so it must live until the call below returns.
  const auto date = message_date(h);
  mailbag::put_entry_head(out, head_of(h, area_name, area, date));
}

std::array<std::string, 4> message_entry_lines(const message_header& h, std::string_view area_name, unsigned area) {
  const auto date = message_date(h);
  return mailbag::entry_head_lines(head_of(h, area_name, area, date));
}

}  // namespace dov::qwk
