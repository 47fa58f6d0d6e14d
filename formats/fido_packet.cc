/*
 * Decodes and encodes packet headers and messages, and picks apart the lines of a message text.
 * packet_reader ties the decoding together: a caller reads the header once, then alternates
 * next_message with next_line until the packet ends or proves damaged. It pulls bytes from the
 * fill function into one buffer and has scan_message try the unread part, filling and trying again
 * while the message is incomplete. The message text is not copied: its lines are views into that
 * buffer, which holds still until the next call of next_message. The functions at the end work on
 * single lines.
 */
#include "formats/fido_packet.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/ascii_case.h"

namespace dov::fido {
namespace {

namespace le = little_endian;

// Type 2.2 (FSC-0045) uses the baud field as its sub-version 2 and keeps
// the points where the date is.
constexpr std::uint16_t subversion_2_2 = 2;
constexpr std::size_t point_2_2_orig = 4, point_2_2_dest = 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at` as a number up to 65535; advances `at`. Empty without a
// digit or when the value is too large.
std::optional<std::uint16_t> number_at(std::string_view text, std::size_t& at) {
  // Leading zeros are not counted, only the value is limited. `at` stops at the first character
  // that is no digit, which the caller then checks as a separator.
  const std::size_t start = at;
  std::uint32_t value = 0;
  while (at < text.size() && is_digit(text[at])) {
    value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
    if (value > 0xFFFF) return std::nullopt;
    ++at;
  }
  if (at == start) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::uint16_t byte_swapped(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | ((v & 0xFF) << 8)); }

void put_text(std::string& out, std::string_view text, std::size_t room) {
  // A zero byte inside the text would end the field early and make its remainder read as the next
  // field, so the text is cut there. One byte of the room is kept for the closing zero: a room of
  // 20 holds 19 characters.
  text = text.substr(0, text.find('\0'));
  out.append(text.substr(0, room - 1));
  out.push_back('\0');
}

}  // namespace

std::string address_text(const address& a) {
  std::string out;
  put_address(out, a);
  return out;
}

void put_address(std::string& out, const address& a) {
  const auto put = [&out](std::uint16_t n) {
    char digits[8];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  };
  put(a.zone);
  out += ':';
  put(a.net);
  out += '/';
  put(a.node);
  // A point of 0 means no point and is left out: 1:2/3, but 1:2/3.4.
  if (a.point != 0) {
    out += '.';
    put(a.point);
  }
}

std::optional<address> parse_address(std::string_view text) {
  text = trimmed(text);
  const std::size_t at_sign = text.find('@');
  if (at_sign != std::string_view::npos) {
    // What follows the '@' is dropped, but it must not be empty: "1:2/3@net" reads as 1:2/3, while
    // "1:2/3@" is refused.
    if (at_sign + 1 == text.size()) return std::nullopt;
    text = text.substr(0, at_sign);
  }
  address a;
  std::size_t at = 0;
  const auto zone = number_at(text, at);
  // The bounds test has to stand before text[at++], which both checks the separator and steps over
  // it.
  if (!zone || at >= text.size() || text[at++] != ':') return std::nullopt;
  const auto net = number_at(text, at);
  if (!net || at >= text.size() || text[at++] != '/') return std::nullopt;
  const auto node = number_at(text, at);
  if (!node) return std::nullopt;
  a.zone = *zone;
  a.net = *net;
  a.node = *node;
  // Only a point may follow the node, and it must reach the end: "1:2/3." and "1:2/3.4x" are both
  // refused.
  if (at < text.size()) {
    if (text[at++] != '.') return std::nullopt;
    const auto point = number_at(text, at);
    if (!point || at != text.size()) return std::nullopt;
    a.point = *point;
  }
  return a;
}

header_status decode_packet_header(std::string_view bytes, packet_header& out) {
  namespace h = header_layout;
  if (bytes.size() < h::size) return header_status::short_header;
  // Clears what an earlier packet left in `out`. A header that is too short returns before this
  // and leaves `out` as it was.
  out = packet_header{};
  out.version = le::get16(bytes, h::packet_type);
  if (out.version != packet_version) return header_status::wrong_version;
  out.orig.node = le::get16(bytes, h::orig_node);
  out.dest.node = le::get16(bytes, h::dest_node);
  out.orig.net = le::get16(bytes, h::orig_net);
  out.dest.net = le::get16(bytes, h::dest_net);
  // These zones are provisional: in a type 2+ header the second pair of zone fields replaces them
  // below, where it is not zero.
  out.orig.zone = le::get16(bytes, h::q_orig_zone);
  out.dest.zone = le::get16(bytes, h::q_dest_zone);
  const std::string_view password = bytes.substr(h::password, h::password_size);
  // A password that fills its field has no zero byte; find then gives npos and the whole field is
  // taken.
  out.password = std::string(password.substr(0, password.find('\0')));

  // Has to be settled before the date is read, since this type has points in those bytes. The date
  // fields of `out` keep their defaults.
  if (le::get16(bytes, h::baud) == subversion_2_2) {
    out.orig.point = le::get16(bytes, point_2_2_orig);
    out.dest.point = le::get16(bytes, point_2_2_dest);
    out.two_plus = true;
    return header_status::ok;
  }
  out.year = le::get16(bytes, h::year);
  out.month = le::get16(bytes, h::month);
  out.day = le::get16(bytes, h::day);
  out.hour = le::get16(bytes, h::hour);
  out.minute = le::get16(bytes, h::minute);
  out.second = le::get16(bytes, h::second);
  const std::uint16_t capability = le::get16(bytes, h::capability);
  // The capability word counts only when its copy holds the same bytes swapped, such as 0x0001 and
  // 0x0100. Otherwise the fields behind it may be anything, and the points stay 0.
  if ((capability & capability_2plus) && le::get16(bytes, h::capability_copy) == byte_swapped(capability)) {
    out.two_plus = true;
    if (const std::uint16_t z = le::get16(bytes, h::orig_zone)) out.orig.zone = z;
    if (const std::uint16_t z = le::get16(bytes, h::dest_zone)) out.dest.zone = z;
    out.orig.point = le::get16(bytes, h::orig_point);
    out.dest.point = le::get16(bytes, h::dest_point);
    // A sender that is a point puts the mark in the net field and its real net in the auxiliary
    // one; encode_packet_header writes the same arrangement.
    if (out.orig.net == point_net_mark && out.orig.point != 0) out.orig.net = le::get16(bytes, h::aux_net);
  }
  return header_status::ok;
}

std::string encode_packet_header(const packet_header& p) {
  namespace h = header_layout;
  // Starting from zeros settles the fields not set below and pads a short password.
  std::string b(h::size, '\0');
  le::put16(b, h::orig_node, p.orig.node);
  le::put16(b, h::dest_node, p.dest.node);
  le::put16(b, h::year, p.year);
  le::put16(b, h::month, p.month);
  le::put16(b, h::day, p.day);
  le::put16(b, h::hour, p.hour);
  le::put16(b, h::minute, p.minute);
  le::put16(b, h::second, p.second);
  le::put16(b, h::packet_type, packet_version);
  // The counterpart of the aux_net line below: with a point, the mark stands here and the real net
  // there, so the two must change together.
  le::put16(b, h::orig_net, p.orig.point != 0 ? point_net_mark : p.orig.net);
  le::put16(b, h::dest_net, p.dest.net);
  b[h::product_low] = static_cast<char>(product_code);
  b[h::revision_major] = 1;
  const std::string_view password = std::string_view(p.password).substr(0, h::password_size);
  std::copy(password.begin(), password.end(), b.begin() + h::password);
  // The zones go into both pairs of fields, so a reader that ignores the type 2+ part still finds
  // them.
  le::put16(b, h::q_orig_zone, p.orig.zone);
  le::put16(b, h::q_dest_zone, p.dest.zone);
  le::put16(b, h::aux_net, p.orig.point != 0 ? p.orig.net : 0);
  le::put16(b, h::capability_copy, byte_swapped(capability_2plus));
  le::put16(b, h::capability, capability_2plus);
  le::put16(b, h::orig_zone, p.orig.zone);
  le::put16(b, h::dest_zone, p.dest.zone);
  le::put16(b, h::orig_point, p.orig.point);
  le::put16(b, h::dest_point, p.dest.point);
  return b;
}

std::string encode_message_head(const message_head& m) {
  namespace l = message_layout;
  // The result ends after the subject's zero byte. The message text and its own closing zero are
  // for the caller to append.
  std::string b(l::fixed_size, '\0');
  le::put16(b, l::type, message_type);
  le::put16(b, l::orig_node, m.orig_node);
  le::put16(b, l::dest_node, m.dest_node);
  le::put16(b, l::orig_net, m.orig_net);
  le::put16(b, l::dest_net, m.dest_net);
  le::put16(b, l::attribute, m.attribute);
  le::put16(b, l::cost, m.cost);
  put_text(b, m.date, l::date_room);
  put_text(b, m.to, l::to_room);
  put_text(b, m.from, l::from_room);
  put_text(b, m.subject, l::subject_room);
  return b;
}

// The texts in `out` are views into `bytes` and hold only while those bytes stay in place. When
// the result is not a whole message, `out` may be partly filled.
scan_result scan_message(std::string_view bytes, message_view& out) {
  namespace l = message_layout;
  // Two bytes are needed to tell the end of the packet from another message, so the type is looked
  // at before the full fixed part is asked for.
  if (bytes.size() < 2) return {};
  const std::uint16_t type = le::get16(bytes, l::type);
  if (type == 0) return {scan_status::end, packet_end.size()};
  if (type != message_type) return {scan_status::wrong_type, 0};
  if (bytes.size() < l::fixed_size) return {};
  out.orig_node = le::get16(bytes, l::orig_node);
  out.dest_node = le::get16(bytes, l::dest_node);
  out.orig_net = le::get16(bytes, l::orig_net);
  out.dest_net = le::get16(bytes, l::dest_net);
  out.attribute = le::get16(bytes, l::attribute);
  out.cost = le::get16(bytes, l::cost);
  std::size_t at = l::fixed_size;
  // A text and its zero byte within its room.
  const auto text_at = [&](std::string_view& text, std::size_t room) {
    const std::size_t seen = std::min(room, bytes.size() - at);
    const void* zero = std::memchr(bytes.data() + at, '\0', seen);
    // With the whole room seen and no zero in it, more bytes cannot help and the message is
    // damaged. With fewer bytes seen, say 12 of a room of 20, the zero may still come.
    if (!zero) return seen == room ? scan_status::damaged : scan_status::incomplete;
    const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes.data() + at));
    text = bytes.substr(at, n);
    at += n + 1;
    return scan_status::message;
  };
  // This is the order of the texts in the packet; each one starts where the last one's zero byte
  // ended, so the order cannot change.
  for (const auto& [text, room] : {std::pair{&out.date, l::date_room}, std::pair{&out.to, l::to_room},
                                   std::pair{&out.from, l::from_room}, std::pair{&out.subject, l::subject_room}}) {
    if (const scan_status st = text_at(*text, room); st != scan_status::message) return {st, 0};
  }
  const void* zero = std::memchr(bytes.data() + at, '\0', bytes.size() - at);
  // The text has no room limit, so a missing zero only means that more bytes are needed. The true
  // marks that the four texts before it were read whole.
  if (!zero) return {scan_status::incomplete, 0, true};
  const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes.data() + at));
  out.text = bytes.substr(at, n);
  // The size includes the closing zero, so adding it to the start of this message gives the start
  // of the next.
  return {scan_status::message, at + n + 1, true};
}

bool text_lines::next(std::string_view& line) {
  if (done_) return false;
  // The search covers all the remaining text. A line of exactly max_line_length characters comes
  // as one full piece and then an empty one, which takes its carriage return.
  const std::size_t cr = rest_.find('\r');
  const std::size_t length = cr == std::string_view::npos ? rest_.size() : cr;
  // A piece of a long line: the carriage return, if any, ends a later one.
  if (length >= max_line_length) {
    line = rest_.substr(0, max_line_length);
    rest_.remove_prefix(max_line_length);
    return true;
  }
  line = rest_.substr(0, length);
  if (cr == std::string_view::npos) {
    done_ = true;
    // Text after the last carriage return still counts as a line; if there is none, the end is
    // reported at once, without an extra empty line.
    return !line.empty();
  }
  rest_.remove_prefix(cr + 1);
  // A line feed right after the carriage return belongs to the line end. Elsewhere line feeds stay
  // in the line.
  if (!rest_.empty() && rest_.front() == '\n') rest_.remove_prefix(1);
  return true;
}

packet_reader::packet_reader(fill_function fill) : fill_(std::move(fill)) {}

bool packet_reader::fill_more() {
  // Drops the bytes already used and moves the rest to the front. This invalidates views into the
  // buffer, so it may run only while no message is handed out.
  buffer_.erase(0, at_);
  at_ = 0;
  // Room that doubles with a long message, so it is scanned a few times,
  // not once per piece.
  const std::size_t room = std::max(buffer_size, buffer_.size());
  const std::size_t had = buffer_.size();
  buffer_.resize(had + room);
  std::size_t n = fill_(buffer_.data() + had, room);
  if (n > room) n = 0;  // a source that claims more than it was given room for
  // Gives back the room that was not filled, so that the size again counts real bytes only. False
  // means that the source had nothing more.
  buffer_.resize(had + n);
  return n != 0;
}

header_status packet_reader::read_header(packet_header& out) {
  // The source may deliver a few bytes at a time, so it is asked until a whole header is there.
  // This must run before the first next_message, which expects at_ to stand on a message.
  while (buffer_.size() - at_ < header_layout::size)
    if (!fill_more()) return header_status::short_header;
  const std::string_view bytes = std::string_view(buffer_).substr(at_, header_layout::size);
  at_ += header_layout::size;
  return decode_packet_header(bytes, out);
}

packet_reader::next_status packet_reader::next_message(message_head& out) {
  // The previous message is given up only now, which keeps the views from next_line valid until
  // this call. Setting current_ to 0 prevents skipping the same bytes twice.
  at_ += current_;
  current_ = 0;
  // The old lines point into the buffer that fill_more may move, so they are dropped first.
  lines_ = text_lines({});
  if (damaged_) return next_status::damaged;
  for (;;) {
    message_view m;
    // After a refill the message is scanned again from its start. The view is made anew each time,
    // since fill_more changes both at_ and the buffer.
    const scan_result r = scan_message(std::string_view(buffer_).substr(at_), m);
    switch (r.status) {
      case scan_status::message:
        out.orig_node = m.orig_node;
        out.dest_node = m.dest_node;
        out.orig_net = m.orig_net;
        out.dest_net = m.dest_net;
        out.attribute = m.attribute;
        out.cost = m.cost;
        // The head is copied into the caller's strings and outlives the buffer; only the text
        // stays a view.
        out.date.assign(m.date);
        out.to.assign(m.to);
        out.from.assign(m.from);
        out.subject.assign(m.subject);
        lines_ = text_lines(m.text);
        current_ = r.size;
        return next_status::message;
      case scan_status::end:
        at_ += r.size;
        return next_status::end;
      case scan_status::wrong_type:
        // at_ has not moved, so another call gives the same answer.
        return next_status::wrong_type;
      case scan_status::damaged:
        damaged_ = true;
        return next_status::damaged;
      case scan_status::incomplete:
        if (!fill_more()) {
          // The source ended before the message was complete. The flag makes later calls return
          // damaged without trying again.
          damaged_ = true;
          return next_status::damaged;
        }
        break;
    }
  }
}

bool packet_reader::next_line(std::string& line) {
  std::string_view view;
  const bool more = next_line(view);
  line.assign(view);
  return more;
}

bool packet_reader::next_line(std::string_view& line) {
  // text_lines::next leaves `line` alone once it is done, so it is cleared here and a caller sees
  // no stale view at the end.
  line = {};
  return lines_.next(line);
}

line_kind classify_line(std::string_view line, bool first_line) {
  if (!line.empty() && line.front() == kludge_mark) return line_kind::kludge;
  // Only the first line can name the area; the same prefix further down is ordinary text.
  if (first_line && line.starts_with(area_prefix)) return line_kind::area;
  if (line.starts_with(seen_by_prefix)) return line_kind::seen_by;
  return line_kind::text;
}

std::string_view area_tag(std::string_view line) {
  // An empty result means either another kind of line or an area line without a tag.
  if (!line.starts_with(area_prefix)) return {};
  return trimmed(line.substr(area_prefix.size()));
}

std::optional<std::string_view> kludge_value(std::string_view line, std::string_view name) {
  // Mark, name and one separator are the least a match needs; this keeps front() below valid once
  // the name is removed.
  if (line.size() < name.size() + 2 || line.front() != kludge_mark) return std::nullopt;
  line.remove_prefix(1);
  if (!starts_with_ignoring_case(line, name)) return std::nullopt;
  line.remove_prefix(name.size());
  // The separator must follow at once, so a longer name that begins with `name` does not match. A
  // kludge with nothing after it gives an empty value, not nullopt.
  if (line.front() != ':' && line.front() != ' ') return std::nullopt;
  line.remove_prefix(1);
  return trimmed(line);
}

std::optional<address> origin_address(std::string_view line) {
  if (!line.starts_with(origin_prefix)) return std::nullopt;
  // The last bracket counts, as the text of the line may have its own: "Home (old) (1:2/3)" gives
  // 1:2/3.
  const std::size_t open = line.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = line.find(')', open);
  if (close == std::string_view::npos) return std::nullopt;
  return parse_address(line.substr(open + 1, close - open - 1));
}

std::optional<address> msgid_address(std::string_view msgid) {
  msgid = trimmed(msgid);
  // Only the first word is tried as the address, so "1:2/3.4 0001" gives 1:2/3.4; without a blank
  // the whole text is tried.
  return parse_address(msgid.substr(0, msgid.find(' ')));
}

}  // namespace dov::fido
