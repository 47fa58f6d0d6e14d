/*
 * Turns one FidoNet message into the parts of a mailbag entry. note_line takes the text line by
 * line and gathers facts, which sender_address then weighs against the message head and the packet
 * header. The put_ functions append finished pieces to a string the caller owns. Only area_map
 * keeps state from message to message; the gathered facts have to be cleared in between, or one
 * message's address would pass to the next.
 */
#include "pkt2kyr/fido_entry.h"

#include <cstdio>

#include "common/version.h"
#include "formats/mailbag_format.h"
#include "platform/ascii_case.h"

namespace dov::pkt2kyr {
namespace {

constexpr std::size_t name_field = 25;
constexpr std::size_t date_length = 19;
constexpr std::size_t area_name_limit = 30;

}  // namespace

// Area 0 has a name but no tag, so no lookup by tag can find it and area_of can use 0 to say that
// no number is left.
area_map::area_map() { names_[0] = netmail_area_name; }

bool area_map::fix(unsigned number, std::string_view tag, std::string_view name) {
  // An empty tag marks a number as free, which is why an empty tag is refused: its slot would look
  // unused.
  if (number == 0 || number >= area_count || !tags_[number].empty() || tag.empty()) return false;
  const std::string key = ascii_upper(tag);
  if (by_tag_.contains(key)) return false;
  tags_[number] = std::string(tag);
  names_[number] = std::string((name.empty() ? tag : name).substr(0, area_name_limit));
  by_tag_.emplace(key, number);
  return true;
}

unsigned area_map::area_of(std::string_view tag, bool& made) {
  made = false;
  const std::string key = ascii_upper(tag);
  // Known tags are looked up first, so they still resolve when every number is taken.
  if (const auto it = by_tag_.find(key); it != by_tag_.end()) return it->second;
  while (next_free_ < area_count && !tags_[next_free_].empty()) ++next_free_;
  // The search position only moves forward, which is enough because a number once given is not
  // released.
  if (next_free_ == area_count) return 0;
  made = fix(next_free_, key, key);
  return next_free_;
}

void message_facts::clear() {
  area_tag.clear();
  msgid.clear();
  msgid_address.reset();
  origin_address.reset();
  intl_orig.reset();
  fmpt = 0;
}

bool note_line(std::string_view line, bool first_line, message_facts& facts) {
  switch (fido::classify_line(line, first_line)) {
    case fido::line_kind::area:
      facts.area_tag.assign(fido::area_tag(line));
      return false;
    case fido::line_kind::seen_by:
      return false;
    case fido::line_kind::kludge:
      if (const auto v = fido::kludge_value(line, "MSGID")) {
        facts.msgid.assign(*v);
        facts.msgid_address = fido::msgid_address(*v);
      } else if (const auto intl = fido::kludge_value(line, "INTL")) {
        // "INTL destination origin"
        const std::size_t blank = intl->find(' ');
        // The origin is the second address: "2:200/207 1:10/20" gives 1:10/20. Without a blank
        // there is no second address and the fact stays unset.
        if (blank != std::string_view::npos) facts.intl_orig = fido::parse_address(intl->substr(blank + 1));
      } else if (const auto fmpt = fido::kludge_value(line, "FMPT")) {
        facts.fmpt = 0;
        // Reading stops at the first character that is no digit, so a value that starts with none
        // gives point 0.
        for (const char c : *fmpt) {
          if (c < '0' || c > '9') break;
          facts.fmpt = static_cast<std::uint16_t>(facts.fmpt * 10 + (c - '0'));
        }
      }
      return false;
    case fido::line_kind::text:
      // A later origin line replaces an earlier one, so one quoted higher up in the text gives way
      // to the last.
      if (const auto a = fido::origin_address(line)) facts.origin_address = a;
      return true;
  }
  return true;
}

fido::address sender_address(const message_facts& facts, const fido::message_view& head,
                             const fido::packet_header& packet) {
  if (facts.area_tag.empty()) {
    if (facts.intl_orig) {
      fido::address a = *facts.intl_orig;
      // INTL carries no point of its own, so FMPT supplies it: 1:10/20 with FMPT 2 becomes
      // 1:10/20.2.
      a.point = facts.fmpt;
      return a;
    }
    if (facts.msgid_address) return *facts.msgid_address;
    return {packet.orig.zone, head.orig_net, head.orig_node, facts.fmpt};
  }
  if (facts.origin_address) return *facts.origin_address;
  if (facts.msgid_address) return *facts.msgid_address;
  return packet.orig;
}

std::string_view without_line_feeds(std::string_view line, std::string& scratch) {
  // The result points into `line` or into `scratch`, so it lasts only while both stay unchanged.
  if (line.find('\n') == std::string_view::npos) return line;
  scratch.assign(line);
  std::erase(scratch, '\n');
  return scratch;
}

std::string_view echo_tag(std::string_view text, std::string& scratch) {
  std::string_view line;
  if (!fido::text_lines(text).next(line)) return {};
  line = without_line_feeds(line, scratch);
  return fido::classify_line(line, true) == fido::line_kind::area ? fido::area_tag(line) : std::string_view();
}

void put_from_field(std::string& out, std::string_view name, const fido::address& a) {
  const std::size_t start = out.size();
  out += name;
  out += " (";
  fido::put_address(out, a);
  out += ')';
  // The full field is built first and cut back to the name when too long: "Jane Doe-Smit
  // (2:200/100)" is exactly 25 and stays, while one more letter drops the address. The name itself
  // is not shortened here.
  if (out.size() - start > name_field) out.resize(start + name.size());
}

// The length test comes first so that the fixed positions can be indexed. "Mon  5 Jan 91 14:07"
// becomes "05 Jan 91  14:07:00". The other form is 19 long too, but has a letter of the month at
// index 3 and so fails the test.
std::string date_text(std::string_view d) {
  // SEAdog: "Mon  5 Jan 91 14:07" (weekday, day in two columns, time without seconds).
  if (d.size() == 19 && d[3] == ' ' && d[6] == ' ' && d[10] == ' ' && d[13] == ' ' && d[16] == ':') {
    std::string out;
    out += d[4] == ' ' ? '0' : d[4];
    out += d[5];
    out += ' ';
    out += d.substr(7, 3);
    out += ' ';
    out += d.substr(11, 2);
    out += "  ";
    out += d.substr(14, 5);
    out += ":00";
    return out;
  }
  return mailbag::fixed(d, date_length);
}

void put_entry_head(std::string& out, unsigned number, const fido::message_view& head, std::string_view from,
                    std::string_view date, std::string_view area_name, unsigned area) {
  mailbag::entry_head e;
  e.to = head.to;
  e.from = from;
  e.subject = head.subject;
  e.date_text = date;
  e.number = number;
  e.is_private = (head.attribute & fido::attribute::is_private) != 0;
  e.is_read = (head.attribute & fido::attribute::received) != 0;
  e.area_name = area_name;
  e.area = area;
  mailbag::put_entry_head(out, e);
}

void put_wrapped(std::string& out, std::string_view line) {
  while (line.size() > wrap_width) {
    // The search includes the position just past the width, so a blank there still leaves a full
    // line of 79.
    std::size_t cut = line.rfind(' ', wrap_width);
    // A blank at index 0 would give an empty line, so it is treated like no blank at all: 200
    // letters come out as 79, 79 and 42.
    if (cut == std::string_view::npos || cut == 0) {
      out += line.substr(0, wrap_width);
      line.remove_prefix(wrap_width);
    } else {
      out += line.substr(0, cut);
      line.remove_prefix(cut + 1);
    }
    out += mailbag::line_end;
  }
  out += line;
  out += mailbag::line_end;
}

std::string pkt2kyr_banner_line() {
  const std::string notice =
      std::string("DOV v") + version_text + " - Kalvane Conversion System: Pkt2Kyr by the DOV developers";
  // 4 + 71 + 4 makes the 79 columns of a header line, whatever the length of the version.
  return "=   " + mailbag::fixed(notice, 71) + "   =";
}

std::string pkt2kyr_header_line(std::string_view id, const fido::address& uplink) {
  std::string line = "=   ";
  line += mailbag::fido_header_tag;
  line += " * ";
  mailbag::put_fixed(line, id, 8);
  line += " * ";
  mailbag::put_fixed(line, fido::address_text(uplink), 50);
  line += "   =";
  return line;
}

}  // namespace dov::pkt2kyr
