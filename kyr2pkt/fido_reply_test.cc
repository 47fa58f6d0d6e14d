/*
 * Checks the packing functions without any file on disk. The small functions are compared with
 * literal results; whole messages are packed, wrapped into a packet in memory and read back
 * through fido::packet_reader, so that what is compared is what a reader of the packet sees.
 * record() and point() supply the reply and the sender the cases share, and each case changes only
 * what it is about.
 */
#include "kyr2pkt/fido_reply.h"

#include "formats/reply_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dov::kyr2pkt {
namespace {

// The day starts with a blank and the month is in small letters, so the plain date case already
// covers both conversions of packed_date.
reply::reply_record record(std::uint16_t conference, std::string to) {
  reply::reply_record r;
  r.number = 1;
  r.conference = conference;
  r.addressee = std::move(to);
  r.subject = "Re: Test";
  std::copy_n(" 5", 2, r.day);
  std::copy_n("mar", 3, r.month);
  std::copy_n("91", 2, r.year);
  std::copy_n("14:07", 5, r.time);
  return r;
}

// A point under its own uplink, 2:200/207.5 below 2:200/207: the address with a point makes the
// FMPT line appear, and the two differ enough to tell which one was used.
sender point() { return {"John Smith", {2, 200, 207, 5}, {2, 200, 207, 0}, "John's point"}; }

// The head and lines of one packed message, read back as Pkt2Kyr reads it.
struct read_back {
  fido::message_head head;
  std::vector<std::string> lines;
};
// The message alone is no packet, so a default header goes before it and the end mark after it.
read_back read(const std::string& message) {
  const std::string bytes = fido::encode_packet_header({}) + message + std::string(fido::packet_end);
  std::size_t at = 0;
  // Hands out at most `room` bytes a call and 0 once all are gone, which is how the reader learns
  // of the end.
  fido::packet_reader r([&](char* to, std::size_t room) {
    const std::size_t n = std::min(room, bytes.size() - at);
    bytes.copy(to, n, at);
    at += n;
    return n;
  });
  fido::packet_header h;
  read_back out;
  EXPECT_EQ(r.read_header(h), fido::header_status::ok);
  EXPECT_EQ(r.next_message(out.head), fido::packet_reader::next_status::message);
  for (std::string line; r.next_line(line);) out.lines.push_back(line);
  // Meeting the end mark right here shows that the message closed with its one zero byte and left
  // nothing behind.
  EXPECT_EQ(r.next_message(out.head), fido::packet_reader::next_status::end);
  return out;
}

TEST(FidoReply, DatesAddresseesAndOrigins) {
  reply::reply_record r = record(0, "");
  EXPECT_EQ(packed_date(r), "05 Mar 91  14:07:00");
  std::copy_n("xyz", 3, r.month);
  EXPECT_EQ(packed_date(r), "05 Jan 91  14:07:00");

  EXPECT_EQ(split_addressee("Jane Doe (2:200/100)").name, "Jane Doe");
  EXPECT_EQ(split_addressee("Jane Doe (2:200/100)").address, (fido::address{2, 200, 100, 0}));
  EXPECT_EQ(split_addressee("Jane (the Doe)").name, "Jane (the Doe)");
  EXPECT_EQ(split_addressee("Jane Doe   ").address, std::nullopt);

  EXPECT_EQ(origin_line("Home", {2, 200, 207, 5}), " * Origin: Home (2:200/207.5)");
  // The largest address makes a tail of 26 characters; with the 11 of the prefix, 42 of the 100
  // letters remain. The second check shows that the address was not cut.
  const std::string longest = origin_line(std::string(100, 'x'), {65535, 65535, 65535, 65535});
  EXPECT_EQ(longest.size(), origin_line_limit);
  EXPECT_TRUE(longest.ends_with(" (65535:65535/65535.65535)"));
}

TEST(FidoReply, EchomailCarriesAreaKludgesTearAndOrigin) {
  const reply::reply_record r = record(3, "Jane Doe (2:200/100)");
  reply_message m{&r, "TEST.ECHO", {fido::address{2, 200, 100, 0}, "2:200/100 289ae000"}, 0x1234};
  // The empty line between the two line ends must survive as a line of its own, and what follows
  // the 0x1A must not appear.
  const read_back b = read(packed_message(m, point(), "First paragraph, long.\r\n\r\nLast\x1aignored", "--- DOV 1.00"));
  EXPECT_EQ(b.head.to, "Jane Doe");
  EXPECT_EQ(b.head.from, "John Smith");
  EXPECT_EQ(b.head.subject, "Re: Test");
  EXPECT_EQ(b.head.date, "05 Mar 91  14:07:00");
  EXPECT_EQ(b.head.dest_node, 207);  // the uplink, not the sender
  EXPECT_EQ(b.head.attribute, 0);
  const std::vector<std::string> expected = {"AREA:TEST.ECHO",
                                             "\x01MSGID: 2:200/207.5 00001234",
                                             "\x01REPLY: 2:200/100 289ae000",
                                             "First paragraph, long.",
                                             "",
                                             "Last",
                                             "--- DOV 1.00",
                                             " * Origin: John's point (2:200/207.5)"};
  EXPECT_EQ(b.lines, expected);
}

TEST(FidoReply, NetmailGoesToTheSenderPrivately) {
  const reply::reply_record r = record(0, "Jane Doe");
  // The answered sender lies in another zone and net than the uplink, so a message sent to the
  // wrong one of them fails the checks on the head.
  reply_message m{&r, "", {fido::address{1, 10, 20, 3}, ""}, 7};
  const read_back b = read(packed_message(m, point(), "Hi\n", "--- DOV 1.00"));
  EXPECT_EQ(b.head.dest_net, 10);
  EXPECT_EQ(b.head.dest_node, 20);
  EXPECT_EQ(b.head.attribute, fido::attribute::is_private);
  // "\x01" stands apart from "FMPT 5" because F is a hexadecimal digit and would be read as part
  // of the escape.
  const std::vector<std::string> expected = {"\x01INTL 1:10/20 2:200/207", "\x01" "FMPT 5", "\x01TOPT 3",
                                             "\x01MSGID: 2:200/207.5 00000007", "Hi"};
  EXPECT_EQ(b.lines, expected);

  // Without the answered message: the address after the name, else the uplink.
  const reply::reply_record named = record(0, "Jane Doe (2:200/100)");
  EXPECT_EQ(netmail_destination({&named, "", {}, 0}, point()), (fido::address{2, 200, 100, 0}));
  EXPECT_EQ(netmail_destination({&r, "", {}, 0}, point()), point().uplink);
}

TEST(FidoReply, PacketNumbersSkipTakenNames) {
  const std::set<std::string> taken = {"00000100.PKT", "00000200.PKT"};
  const auto is_taken = [&](const std::string& name) { return taken.contains(name); };
  EXPECT_EQ(free_packet_number(0x100, 0x100, is_taken), 0x300u);
  EXPECT_EQ(free_packet_number(0x50, 0x100, is_taken), 0x50u);
  // With every name taken the search must give up after its 65536 tries instead of running on.
  EXPECT_EQ(free_packet_number(0, 1, [](const std::string&) { return true; }), std::nullopt);
  EXPECT_EQ(packet_name(0xAB12), "0000AB12.PKT");
}

}  // namespace
}  // namespace dov::kyr2pkt
