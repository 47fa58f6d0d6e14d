/*
 * Checks the FidoNet packet code by building packets in memory, spoiling or cutting some of them,
 * and reading them back. The packet tests get their bytes from the encoders; header tests decode
 * them directly, while reader tests draw them in chunks through a fill callback. A reader is
 * driven in a fixed order: the packet header, then a message head, then that message's lines,
 * until a status other than a message ends the walk. The closing tests cover line sorting, the
 * config parser and node file lines.
 */
#include "formats/fido_packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "formats/fido_config.h"
#include "formats/fido_node_file.h"

namespace dov::fido {
namespace {

// A reader over `bytes`, handed out `chunk` bytes at a time so that every
// field and line also crosses a buffer's end.
packet_reader reader_of(const std::string& bytes, std::size_t chunk = 7) {
  // The position is shared because std::function may copy the lambda: each copy then advances the
  // same position. It also lets a lambda that is not mutable move on, since only the pointer it
  // holds is const.
  auto at = std::make_shared<std::size_t>(0);
  return packet_reader([bytes, at, chunk](char* to, std::size_t room) {
    // The last term falls to 0 once everything is handed out, and 0 tells the reader that the
    // bytes have ended. With 10 bytes, a chunk of 7 and room enough, the calls give 7, 3, then 0.
    const std::size_t n = std::min({room, chunk, bytes.size() - *at});
    bytes.copy(to, n, *at);
    *at += n;
    return n;
  });
}

message_head head(std::string to, std::string from, std::string subject) {
  message_head h;
  h.orig_node = 100;
  h.orig_net = 200;
  h.dest_node = 207;
  h.dest_net = 200;
  // These 19 characters and their zero byte fill the date's room of 20 exactly; a longer date
  // would be cut by the encoder and no longer compare equal.
  h.date = "21 Dec 26  03:20:00";
  h.to = std::move(to);
  h.from = std::move(from);
  h.subject = std::move(subject);
  return h;
}

packet_header node_to_point() {
  packet_header p;
  p.orig = {2, 200, 100, 0};
  p.dest = {2, 200, 207, 5};
  p.year = 2026;
  // Months count from 0, so 11 is December, matching the date text in head().
  p.month = 11;
  p.day = 21;
  return p;
}

std::string two_message_packet() {
  // Each text's closing zero byte is added as std::string(1, '\0'), because a zero inside a
  // literal would end it when it is converted to a string.
  return encode_packet_header(node_to_point()) + encode_message_head(head("John Smith", "Jane Doe", "Test")) +
         "AREA:TEST.ECHO\r\x01MSGID: 2:200/100 289ae000\rHello\r\nthere\r\r--- X\r * Origin: Board (2:200/100)\r"
         "SEEN-BY: 200/100\r\x01PATH: 200/100\r" + std::string(1, '\0') +
         encode_message_head(head("Jane", "John", "Net")) + "no CR at the end" + std::string(1, '\0') +
         std::string(packet_end);
}

// A refusal must be nullopt and not a zero address, since 0:0/0 is itself valid. 65536 is one past
// the 16-bit range and must not wrap to 0.
TEST(FidoAddress, ParsesOnlyWholeAddresses) {
  const struct {
    const char* text;
    std::optional<address> expected;
  } cases[] = {
      {"2:280/100", address{2, 280, 100, 0}},
      {" 2:280/100.5 ", address{2, 280, 100, 5}},
      {"1:2/3.4@fidonet", address{1, 2, 3, 4}},
      {"0:0/0", address{0, 0, 0, 0}},
      {"65535:65535/65535.65535", address{65535, 65535, 65535, 65535}},
      {"65536:1/1", std::nullopt},
      {"2:280", std::nullopt},
      {"280/100", std::nullopt},
      {"2:280/100.", std::nullopt},
      {"2:280/100x", std::nullopt},
      {"2:280/100@", std::nullopt},
      {"", std::nullopt},
      {"a:b/c", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_address(c.text), c.expected) << c.text;
  EXPECT_EQ(address_text({2, 280, 100, 0}), "2:280/100");
  EXPECT_EQ(address_text({2, 280, 100, 7}), "2:280/100.7");
}

TEST(FidoPacketHeader, TwoPlusFromAPointRoundTrips) {
  packet_header p = node_to_point();
  // The swap makes the point 2:200/207.5 the sender, the case in which the net is moved.
  std::swap(p.orig, p.dest);
  p.password = "SECRET";
  const std::string bytes = encode_packet_header(p);
  ASSERT_EQ(bytes.size(), header_layout::size);
  // FSC-0048: the point's net moves to the auxiliary net.
  EXPECT_EQ(little_endian::get16(bytes, header_layout::orig_net), point_net_mark);
  EXPECT_EQ(little_endian::get16(bytes, header_layout::aux_net), 200);
  packet_header back;
  ASSERT_EQ(decode_packet_header(bytes, back), header_status::ok);
  EXPECT_TRUE(back.two_plus);
  // Net 200 shows that decoding took it from aux_net, as orig_net holds 0xFFFF.
  EXPECT_EQ(back.orig, (address{2, 200, 207, 5}));
  EXPECT_EQ(back.dest, (address{2, 200, 100, 0}));
  EXPECT_EQ(back.password, "SECRET");
  EXPECT_EQ(back.day, 21);
}

TEST(FidoPacketHeader, PlainTypeTwoHasNoPoints) {
  std::string bytes = encode_packet_header(node_to_point());
  little_endian::put16(bytes, header_layout::capability, 0);  // no 2+ capability
  packet_header back;
  ASSERT_EQ(decode_packet_header(bytes, back), header_status::ok);
  EXPECT_FALSE(back.two_plus);
  // Point 5 is lost with the 2+ fields, but zone 2 stays because the encoder also writes the zones
  // at offsets 34 and 36.
  EXPECT_EQ(back.dest, (address{2, 200, 207, 0}));
  // A capability word whose copy does not match is no 2+ header either.
  bytes = encode_packet_header(node_to_point());
  // The matching copy of capability 0x0001 is 0x0100, its bytes swapped, so an unswapped 0x0001 is
  // a mismatch.
  little_endian::put16(bytes, header_layout::capability_copy, 0x0001);
  ASSERT_EQ(decode_packet_header(bytes, back), header_status::ok);
  EXPECT_FALSE(back.two_plus);
}

TEST(FidoPacketHeader, TypeTwoPointTwoKeepsThePointsInTheDate) {
  std::string bytes = encode_packet_header(node_to_point());
  // A baud field of 2 selects this layout, where offsets 4 and 6, otherwise year and month, hold
  // the origin and destination points. The 2+ fields still say point 5, so the 9 expected below
  // proves that this layout wins.
  little_endian::put16(bytes, header_layout::baud, 2);
  little_endian::put16(bytes, 4, 0);
  little_endian::put16(bytes, 6, 9);
  packet_header back;
  ASSERT_EQ(decode_packet_header(bytes, back), header_status::ok);
  EXPECT_EQ(back.dest, (address{2, 200, 207, 9}));
}

TEST(FidoPacketHeader, RefusesOtherVersionsAndShortHeaders) {
  std::string bytes = encode_packet_header(node_to_point());
  packet_header back;
  EXPECT_EQ(decode_packet_header(bytes.substr(0, 57), back), header_status::short_header);
  little_endian::put16(bytes, header_layout::packet_type, 3);
  EXPECT_EQ(decode_packet_header(bytes, back), header_status::wrong_version);
}

TEST(FidoPacketReader, WalksMessagesAndLines) {
  packet_reader r = reader_of(two_message_packet());
  packet_header p;
  ASSERT_EQ(r.read_header(p), header_status::ok);
  EXPECT_EQ(p.dest, (address{2, 200, 207, 5}));
  message_head h;
  ASSERT_EQ(r.next_message(h), packet_reader::next_status::message);
  EXPECT_EQ(h.to, "John Smith");
  EXPECT_EQ(h.from, "Jane Doe");
  EXPECT_EQ(h.date, "21 Dec 26  03:20:00");
  std::vector<std::string> lines;
  for (std::string line; r.next_line(line);) lines.push_back(line);
  // The line feed after "Hello" is dropped, the two carriage returns after "there" give one empty
  // line, and the last carriage return starts no further line.
  const std::vector<std::string> expected = {"AREA:TEST.ECHO", "\x01MSGID: 2:200/100 289ae000", "Hello", "there",
                                             "",  "--- X", " * Origin: Board (2:200/100)", "SEEN-BY: 200/100",
                                             "\x01PATH: 200/100"};
  EXPECT_EQ(lines, expected);
  ASSERT_EQ(r.next_message(h), packet_reader::next_status::message);
  EXPECT_EQ(h.subject, "Net");
  // The second text is skipped unread; the end mark follows.
  EXPECT_EQ(r.next_message(h), packet_reader::next_status::end);
  EXPECT_FALSE(r.damaged());
}

TEST(FidoPacketReader, GivesALongLineInPieces) {
  // 65546 bytes, also more than buffer_size, so the buffer has to grow to hold the message. The
  // pieces are 65536 and 10 bytes.
  const std::string text(packet_reader::max_line + 10, 'x');
  packet_reader r = reader_of(encode_packet_header({}) + encode_message_head({}) + text + '\r' + '\0' +
                                  std::string(packet_end),
                              4096);
  packet_header p;
  message_head h;
  ASSERT_EQ(r.read_header(p), header_status::ok);
  ASSERT_EQ(r.next_message(h), packet_reader::next_status::message);
  std::string line;
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line.size(), packet_reader::max_line);
  ASSERT_TRUE(r.next_line(line));
  EXPECT_EQ(line, std::string(10, 'x'));
  // The carriage return ends the 10-byte piece, so no empty line follows it.
  EXPECT_FALSE(r.next_line(line));
  EXPECT_EQ(r.next_message(h), packet_reader::next_status::end);
}

// Walks a whole packet; the status that ended it.
packet_reader::next_status walk(const std::string& bytes) {
  packet_reader r = reader_of(bytes);
  packet_header p;
  // Reporting a bad header as damage lets EveryCutIsDamage include cuts inside the first 58 bytes.
  if (r.read_header(p) != header_status::ok) return packet_reader::next_status::damaged;
  message_head h;
  std::string line;
  for (;;) {
    const auto st = r.next_message(h);
    if (st != packet_reader::next_status::message) return st;
    while (r.next_line(line)) {
    }
  }
}

TEST(FidoPacketReader, EveryCutIsDamage) {
  const std::string whole = two_message_packet();
  // The uncut packet must end well first, or the damage found below would prove nothing about the
  // cuts.
  ASSERT_EQ(walk(whole), packet_reader::next_status::end);
  // The cuts include one exactly between messages, where only the end mark is missing, and one
  // that leaves a single byte of that mark.
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_EQ(walk(whole.substr(0, n)), packet_reader::next_status::damaged) << "cut at " << n;
}

TEST(FidoPacketReader, RefusesOtherMessageTypesAndOverlongHeadTexts) {
  std::string bytes = two_message_packet();
  // The first message begins right after the header, so this overwrites its type field.
  little_endian::put16(bytes, header_layout::size, 1);
  EXPECT_EQ(walk(bytes), packet_reader::next_status::wrong_type);
  // An addressee of 36 characters leaves no room for its zero byte.
  std::string overlong = encode_packet_header({}) + encode_message_head({});
  // Empty head texts are one zero byte each, so offset 58 + 14 is the date's and the next one the
  // addressee's. Replacing that byte with 36 letters and a zero takes 37 bytes where 36 fit.
  overlong.replace(header_layout::size + message_layout::fixed_size + 1, 1, std::string(36, 'A') + '\0');
  EXPECT_EQ(walk(overlong + "text" + '\0' + std::string(packet_end)), packet_reader::next_status::damaged);
}

TEST(FidoLines, KindsKludgesAndAddresses) {
  EXPECT_EQ(classify_line("AREA:TEST", true), line_kind::area);
  EXPECT_EQ(classify_line("AREA:TEST", false), line_kind::text);
  EXPECT_EQ(classify_line("\x01PATH: 1/2", false), line_kind::kludge);
  EXPECT_EQ(classify_line("SEEN-BY: 1/2", false), line_kind::seen_by);
  EXPECT_EQ(classify_line(" * Origin: x (1:2/3)", false), line_kind::text);
  EXPECT_EQ(area_tag("AREA: TEST.ECHO "), "TEST.ECHO");
  EXPECT_EQ(kludge_value("\x01MSGID: 2:1/2 abcd", "MSGID"), "2:1/2 abcd");
  EXPECT_EQ(kludge_value("\x01INTL 2:1/2 2:3/4", "INTL"), "2:1/2 2:3/4");
  // The name must be followed at once by a colon or a blank, so a longer name sharing the prefix
  // does not match.
  EXPECT_EQ(kludge_value("\x01MSGIDX: 1", "MSGID"), std::nullopt);
  EXPECT_EQ(kludge_value("MSGID: 1", "MSGID"), std::nullopt);
  // The earlier "(b)" checks that the last parentheses are the ones read.
  EXPECT_EQ(origin_address(" * Origin: A (b) board (2:200/100.3)"), (address{2, 200, 100, 3}));
  EXPECT_EQ(origin_address(" * Origin: no address"), std::nullopt);
  EXPECT_EQ(msgid_address("2:200/100.0@fidonet 289ae000"), (address{2, 200, 100, 0}));
}

TEST(FidoConfig, ReadsTheKeys) {
  // Keys match in any case but only as whole words: were "AddressBook" taken for "Address", its
  // value would spoil the own address checked below.
  const fido_config c = parse_config(
      "name Jane Doe\r\nADDRESS 2:200/207.5\r\nPointnet 30027\r\nBoss 2:200/207\r\n"
      "Origin  Our point  \r\nArea TEST.ECHO Test echo\r\nArea OTHER\r\nAddressBook x\r\n");
  EXPECT_EQ(c.name, "Jane Doe");
  EXPECT_EQ(c.own, (address{2, 200, 207, 5}));
  EXPECT_EQ(c.point_net, 30027);
  EXPECT_EQ(c.boss, (address{2, 200, 207, 0}));
  EXPECT_EQ(c.origin, "Our point");
  ASSERT_EQ(c.areas.size(), 2u);
  EXPECT_EQ(c.areas[0].name, "Test echo");
  // An area given without a name takes its tag as the name.
  EXPECT_EQ(c.areas[1].name, "OTHER");
  EXPECT_FALSE(c.own_malformed || c.point_net_malformed || c.boss_malformed || c.areas_malformed);
}

TEST(FidoConfig, MarksMalformedLines) {
  EXPECT_TRUE(parse_config("Address 2:200\n").own_malformed);
  EXPECT_TRUE(parse_config("Pointnet x\n").point_net_malformed);
  EXPECT_TRUE(parse_config("Boss 2/3\n").boss_malformed);
  EXPECT_TRUE(parse_config("Area  \n").areas_malformed);
  // Tags that differ only in case count as duplicates.
  EXPECT_TRUE(parse_config("Area A\nArea a\n").areas_malformed);
  std::string many;
  // The tags T0 to T255 are all different, so it is their number, 256, that is refused and not a
  // duplicate.
  for (int i = 0; i < 256; ++i) many += "Area T" + std::to_string(i) + "\n";
  EXPECT_TRUE(parse_config(many).areas_malformed);
  // A later good line mends an earlier bad one.
  EXPECT_FALSE(parse_config("Address x\nAddress 1:2/3\n").own_malformed);
}

TEST(FidoNodeFile, LinesRoundTrip) {
  node_line a = parse_node_line(area_entry(3, "TEST.ECHO", "Test echo") + "\r\n");
  EXPECT_EQ(a.what, node_line::kind::area);
  EXPECT_EQ(a.number, 3u);
  EXPECT_EQ(a.tag, "TEST.ECHO");
  EXPECT_EQ(a.name, "Test echo");
  node_line m = parse_node_line(message_entry(17, {2, 200, 100, 0}, "2:200/100 289ae000"));
  EXPECT_EQ(m.what, node_line::kind::message);
  EXPECT_EQ(m.number, 17u);
  EXPECT_EQ(m.sender, (address{2, 200, 100, 0}));
  // The value contains a blank, so the rest of the line belongs to it, not just one word.
  EXPECT_EQ(m.msgid, "2:200/100 289ae000");
  EXPECT_EQ(parse_node_line(message_entry(5, {1, 2, 3, 4}, "")).msgid, "");
  // Area numbers 0 and 256 lie just outside the accepted range; the other lines lack a part, hold
  // a bad number or address, or begin with an unknown letter.
  for (const char* bad : {"", "A", "A 0 TAG", "A 256 TAG", "A 1", "M 1 nowhere", "M x 1:2/3", "X 1 1:2/3"})
    EXPECT_EQ(parse_node_line(bad).what, node_line::kind::other) << bad;
}

}  // namespace
}  // namespace dov::fido
