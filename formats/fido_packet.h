// FidoNet type-2 packets (the stone-age header of FTS-0001, the 2+
// variants read too) and the packed messages inside them, as Pkt2Kyr reads
// them and Kyr2Pkt writes them. Numbers are little-endian.
//
// A packet is a 58-byte header, then packed messages one after the other,
// then the two zero bytes of an end mark. A packed message is a 14-byte
// head (its type 2, then origin node, destination node, origin net,
// destination net, attribute, cost), four texts each ended by a zero byte
// (date, addressee, sender, subject, with the room FTS-0001 gives them),
// then the message text, ended by a zero byte. Text lines end with a
// carriage return; a line feed after one is dropped.
//
// Inside the text: an "AREA:TAG" first line marks echomail; lines that
// begin with the byte 0x01 are kludge lines ("^AMSGID: 2:280/100 1a2b3c4d",
// "^AREPLY: ...", "^AINTL", "^AFMPT", "^ATOPT", "^APATH: ..."); "SEEN-BY:"
// lines close an echomail message; the tear line "---" and the origin line
// " * Origin: text (z:n/f.p)" are text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dov::fido {

struct address {
  std::uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const address&) const = default;
};

// "zone:net/node" and ".point" when the point is not 0.
std::string address_text(const address& a);
// The same, appended to `out`.
void put_address(std::string& out, const address& a);
// "zone:net/node[.point][@domain]", nothing else (blanks at either end
// allowed); every number 0 to 65535. Empty when the text is anything else.
std::optional<address> parse_address(std::string_view text);

// The packet header: offsets of its fields.
namespace header_layout {
constexpr std::size_t size = 58;
constexpr std::size_t orig_node = 0, dest_node = 2;
constexpr std::size_t year = 4, month = 6, day = 8, hour = 10, minute = 12, second = 14;  // month 0..11
constexpr std::size_t baud = 16;
constexpr std::size_t packet_type = 18;  // 2
constexpr std::size_t orig_net = 20, dest_net = 22;
constexpr std::size_t product_low = 24, revision_major = 25;
constexpr std::size_t password = 26, password_size = 8;
constexpr std::size_t q_orig_zone = 34, q_dest_zone = 36;  // the zones of FTS-0001's later revision
// Type 2+ (FSC-0039, FSC-0048) only:
constexpr std::size_t aux_net = 38;          // the real net of a point that sets orig_net to 0xFFFF
constexpr std::size_t capability_copy = 40;  // the capability word byte-swapped, for validation
constexpr std::size_t product_high = 42, revision_minor = 43;
constexpr std::size_t capability = 44;  // bit 0: type 2+
constexpr std::size_t orig_zone = 46, dest_zone = 48, orig_point = 50, dest_point = 52;
constexpr std::size_t product_data = 54;
}  // namespace header_layout

constexpr std::uint16_t packet_version = 2;
constexpr std::uint16_t capability_2plus = 0x0001;
constexpr std::uint16_t point_net_mark = 0xFFFF;  // orig_net of a point's 2+ packet (FSC-0048)
// Our product code in the header (0xFE: "not registered").
constexpr std::uint8_t product_code = 0xFE;

struct packet_header {
  address orig, dest;  // points and zones 0 where the header does not say
  std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint16_t version = packet_version;
  std::string password;  // at most 8 characters
  bool two_plus = false;  // the capability word is valid and says 2+
};

enum class header_status { ok, short_header, wrong_version };
header_status decode_packet_header(std::string_view bytes, packet_header& out);
// A type-2+ header (FSC-0048): the 4-D addresses in the 2+ fields and the
// zones in both places; from a point, orig_net 0xFFFF and the net in
// aux_net.
std::string encode_packet_header(const packet_header& h);

// The head of a packed message.
namespace message_layout {
constexpr std::size_t type = 0, orig_node = 2, dest_node = 4, orig_net = 6, dest_net = 8;
constexpr std::size_t attribute = 10, cost = 12;
constexpr std::size_t fixed_size = 14;
// The room of each text, its zero byte included.
constexpr std::size_t date_room = 20, to_room = 36, from_room = 36, subject_room = 72;
}  // namespace message_layout

constexpr std::uint16_t message_type = 2;
constexpr std::string_view packet_end{"\0\0", 2};

// Message attribute bits (FTS-0001).
namespace attribute {
constexpr std::uint16_t is_private = 0x0001;
constexpr std::uint16_t received = 0x0004;
constexpr std::uint16_t local = 0x0100;
}  // namespace attribute

struct message_head {
  std::uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0;
  std::uint16_t attribute = 0, cost = 0;
  std::string date;  // "DD Mon YY  HH:MM:SS" as FTS-0001 writes it
  std::string to, from, subject;
};

// The 14 bytes and the four texts, each cut to its room and ended by a
// zero byte. The message text and its zero byte follow.
std::string encode_message_head(const message_head& h);

// A packed message seen where its bytes lie: the head's numbers, its four
// texts and its text (without their zero bytes).
struct message_view {
  std::uint16_t orig_node = 0, dest_node = 0, orig_net = 0, dest_net = 0;
  std::uint16_t attribute = 0, cost = 0;
  std::string_view date, to, from, subject;
  std::string_view text;
};

enum class scan_status {
  message,     // a whole message: `size` bytes, its text's zero byte included
  end,         // the end mark (`size` 2)
  wrong_type,  // a message type other than 2
  damaged,     // a head text overruns its room
  incomplete,  // the bytes end before the message does (at a packet's end: damage)
};
struct scan_result {
  scan_status status = scan_status::incomplete;
  std::size_t size = 0;
  bool head_whole = false;  // a message, or one whose text alone is cut
};
// The packed message or end mark at the start of `bytes`; `out` is set for
// a message and views `bytes`.
scan_result scan_message(std::string_view bytes, message_view& out);

// The lines of a message's text (without its zero byte), each without its
// carriage return: a line feed right after one is dropped, a lone one
// kept; a line longer than max_line_length comes in pieces of that many
// bytes; the end of the text ends a last line that has no carriage return
// (an empty one is no line).
class text_lines {
 public:
  explicit text_lines(std::string_view text) : rest_(text) {}
  // The next line, viewing the text; false after the last.
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
  bool done_ = false;
};
constexpr std::size_t max_line_length = 1 << 16;

// Reads a packet front to back from a stream of bytes, holding one whole
// message at a time: memory grows with the largest message, not with the
// packet.
class packet_reader {
 public:
  // Fills `to` with at most `room` bytes; 0 at the end of the bytes.
  using fill_function = std::function<std::size_t(char* to, std::size_t room)>;
  explicit packet_reader(fill_function fill);

  header_status read_header(packet_header& out);

  enum class next_status {
    message,     // `out` holds the head; the text follows through next_line
    end,         // the end mark
    wrong_type,  // a message type other than 2
    damaged      // the bytes end before the end mark, or a head text overruns its room
  };
  // The next message's head; the rest of the current message's text is
  // skipped.
  next_status next_message(message_head& out);

  // The next line of the current message's text, as text_lines gives
  // them. False at the end of the text.
  bool next_line(std::string& line);
  // The same, the line seen where it lies: valid until the next call of
  // next_message.
  bool next_line(std::string_view& line);
  // next_message found damage.
  bool damaged() const { return damaged_; }

  static constexpr std::size_t max_line = max_line_length;
  static constexpr std::size_t buffer_size = 1 << 16;

 private:
  // More bytes at the end of the buffer, what was used dropped first;
  // false at the end of the bytes.
  bool fill_more();

  fill_function fill_;
  std::string buffer_;
  std::size_t at_ = 0;       // the first unread byte
  std::size_t current_ = 0;  // the size of the message whose lines are read
  text_lines lines_{{}};
  bool damaged_ = false;
};

// The lines of a message text, as a mail reader sorts them.
enum class line_kind {
  text,     // shown: the tear and origin lines are text
  area,     // "AREA:" on the first line
  kludge,   // begins with 0x01
  seen_by,  // "SEEN-BY:"
};
line_kind classify_line(std::string_view line, bool first_line);

constexpr char kludge_mark = '\x01';
constexpr std::string_view area_prefix = "AREA:";
constexpr std::string_view seen_by_prefix = "SEEN-BY:";
constexpr std::string_view origin_prefix = " * Origin: ";
constexpr std::string_view tear_line = "---";

// The tag of an "AREA:" line, blanks trimmed.
std::string_view area_tag(std::string_view line);
// The value of a kludge line named `name` ("MSGID"): the text after
// "^ANAME:" or "^ANAME " with its leading blanks skipped; empty when the
// line is no such kludge.
std::optional<std::string_view> kludge_value(std::string_view line, std::string_view name);
// The address in the last parentheses of an origin line.
std::optional<address> origin_address(std::string_view line);
// The address that begins a MSGID value (its first word, domain dropped).
std::optional<address> msgid_address(std::string_view msgid);

}  // namespace dov::fido
