/*
 * Builds packet files from numbered messages whose addresses, names and subject are worked out
 * from the message number. write_generated_packets shares the messages out over the files and puts
 * each file's share between an encoded packet header and the end mark.
 */
#include "tests/support/fido_packets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "formats/fido_packet.h"

namespace dov::test {

std::string generated_message(int i, const std::string& text) {
  fido::message_head h;
  h.orig_net = 200;
  h.orig_node = static_cast<std::uint16_t>(100 + i % 50);
  h.dest_net = 200;
  h.dest_node = 207;
  h.date = "21 Dec 26  03:20:00";
  h.to = i % 10 == 0 ? "John Smith" : "All";
  h.from = "Sender Number " + std::to_string(i % 50);
  h.subject = "Subject of message " + std::to_string(i);
  std::string m = fido::encode_message_head(h);
  const std::string node = std::to_string(100 + i % 50);
  // Each \x01 escape ends where it should only because the next letter is not a hexadecimal digit.
  const std::string id = "\x01MSGID: 2:200/" + node + " " + std::to_string(10000000 + i) + "\r";
  if (i % 10 == 0) {
    m += "\x01INTL 2:200/207 2:200/" + node + "\r" + id + text;
  } else {
    m += "AREA:BENCH.AREA" + std::to_string(i % 20) + "\r" + id + text + "--- bench\r * Origin: A board (2:200/" +
         node + ")\rSEEN-BY: 200/100 207\r\x01PATH: 200/100\r";
  }
  // Added as a character, since a "\0" string literal would append nothing.
  return m + '\0';
}

std::uintmax_t write_generated_packets(const std::string& dir, int count, const std::string& text, int packets) {
  std::filesystem::create_directories(dir);
  fido::packet_header ph;
  ph.orig = {2, 200, 207, 0};
  ph.dest = {2, 200, 207, 5};
  std::uintmax_t total = 0;
  // Rounded up, so the last files may be short or not made: 100 messages over 16 packets give 7
  // each, 14 full files, one with 2, and no sixteenth.
  const int per_packet = (count + packets - 1) / packets;
  for (int p = 0, i = 0; p < packets && i < count; ++p) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X.PKT", p);
    std::string bytes = fido::encode_packet_header(ph);
    for (int n = 0; n < per_packet && i < count; ++n, ++i) bytes += generated_message(i, text);
    bytes += fido::packet_end;
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    total += bytes.size();
  }
  return total;
}

}  // namespace dov::test
