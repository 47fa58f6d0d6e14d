/*
 * Builds the bytes of one packed message from a reply and finds a packet name that is free.
 * packed_message brings the pieces together: it picks the destination, fills the head with the
 * help of packed_date and split_addressee, then appends kludges, text and closing lines in the
 * order a reader of the packet meets them. No state is kept and no file is touched; whether a name
 * is taken is asked through a callback. A reply_message points to its record, so the record must
 * outlive it.
 */
#include "kyr2pkt/fido_reply.h"

#include <cstdio>

#include "formats/reply_record.h"
#include "platform/ascii_case.h"

namespace dov::kyr2pkt {
namespace {

constexpr const char* month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char cr = '\r';
// Names looked at before giving up: far more than a directory holds.
constexpr unsigned max_tries = 1u << 16;

// `name` brings its own separator, since the kludges differ in it: "INTL " ends in a blank,
// "MSGID: " in a colon and a blank.
std::string kludge(std::string_view name, std::string_view value) {
  std::string line(1, fido::kludge_mark);
  line += name;
  line += value;
  line += cr;
  return line;
}

// Without the point, which INTL has no place for: 2:200/207.5 gives "2:200/207", and the 5 travels
// in FMPT or TOPT.
std::string three_d(const fido::address& a) {
  return std::to_string(a.zone) + ':' + std::to_string(a.net) + '/' + std::to_string(a.node);
}

}  // namespace

std::string packed_date(const reply::reply_record& r) {
  std::string month = "Jan";
  // The table's spelling goes out, so "mar" becomes "Mar".
  for (const char* name : month_names)
    if (equal_ignoring_case(std::string_view(r.month, 3), name)) month = name;
  std::string out;
  out += r.day[0] == ' ' ? '0' : r.day[0];
  out += r.day[1];
  out += ' ';
  out += month;
  out += ' ';
  out.append(r.year, 2);
  out += "  ";
  out.append(r.time, 5);
  out += ":00";
  return out;
}

addressee split_addressee(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.ends_with(')')) {
    // The last " (" counts, so "Jane (JD) (2:200/100)" keeps "Jane (JD)" as the name. The 3 taken
    // off the length are " (" and ")". Brackets without an address in them stay part of the name.
    const std::size_t open = text.rfind(" (");
    if (open != std::string_view::npos) {
      if (const auto a = fido::parse_address(text.substr(open + 2, text.size() - open - 3)))
        return {std::string(text.substr(0, open)), a};
    }
  }
  return {std::string(text), std::nullopt};
}

std::string origin_line(std::string_view text, const fido::address& own) {
  const std::string tail = " (" + fido::address_text(own) + ")";
  // Only the text gives way, never the address. For 2:200/207.5 the prefix takes 11 characters and
  // the tail 14, which leaves 54 of the 79.
  const std::size_t room = origin_line_limit - fido::origin_prefix.size() - tail.size();
  return std::string(fido::origin_prefix) + std::string(text.substr(0, room)) + tail;
}

fido::address netmail_destination(const reply_message& m, const sender& from) {
  if (m.to.address) return *m.to.address;
  if (const auto a = split_addressee(m.record->addressee).address) return *a;
  return from.uplink;
}

// An empty area tag makes the message netmail; `m.record` must not be null.
std::string packed_message(const reply_message& m, const sender& from, std::string_view text,
                           std::string_view tear_line) {
  const reply::reply_record& r = *m.record;
  const bool netmail = m.area_tag.empty();
  const fido::address dest = netmail ? netmail_destination(m, from) : from.uplink;
  fido::message_head head;
  // The head has room for net and node only. Zone and points of a netmail follow in the kludges
  // below.
  head.orig_net = from.own.net;
  head.orig_node = from.own.node;
  head.dest_net = dest.net;
  head.dest_node = dest.node;
  head.attribute = netmail ? fido::attribute::is_private : 0;
  head.date = packed_date(r);
  head.to = split_addressee(r.addressee).name;
  head.from = from.name;
  head.subject = r.subject;
  std::string out = fido::encode_message_head(head);

  // Eight hexadecimal digits and the closing zero fill it exactly.
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x", static_cast<unsigned>(m.serial));
  if (netmail) {
    out += kludge("INTL ", three_d(dest) + ' ' + three_d(from.own));
    if (from.own.point != 0) out += kludge("FMPT ", std::to_string(from.own.point));
    if (dest.point != 0) out += kludge("TOPT ", std::to_string(dest.point));
  } else {
    out += fido::area_prefix;
    out += m.area_tag;
    out += cr;
  }
  out += kludge("MSGID: ", fido::address_text(from.own) + ' ' + serial);
  if (!m.to.msgid.empty()) out += kludge("REPLY: ", m.to.msgid);

  // The reader's text: CR LF or LF line ends, a 0x1A ends it; a zero byte
  // would end the packed text early, so none goes in.
  text = text.substr(0, text.find('\x1a'));
  // A last line without a line end still counts as a line, while "Hi\n" gives one line and no
  // empty one after it.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // A carriage return is dropped wherever it stands, because in the packed text it would end the
    // line.
    for (const char c : line)
      if (c != '\r' && c != '\0') out += c;
    out += cr;
  }
  if (!netmail) {
    out += tear_line;
    out += cr;
    out += origin_line(from.origin, from.own);
    out += cr;
  }
  out += '\0';
  return out;
}

std::optional<std::uint32_t> free_packet_number(std::uint32_t start, std::uint32_t step,
                                                const std::function<bool(const std::string&)>& taken) {
  // Unsigned, so counting past 0xFFFFFFFF goes on from the bottom. From 0x100 in steps of 0x100,
  // with 0x100 and 0x200 taken, the answer is 0x300.
  std::uint32_t n = start;
  for (unsigned tries = 0; tries < max_tries; ++tries, n += step)
    if (!taken(packet_name(n))) return n;
  return std::nullopt;
}

std::string packet_name(std::uint32_t number) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X.PKT", static_cast<unsigned>(number));
  return name;
}

}  // namespace dov::kyr2pkt
