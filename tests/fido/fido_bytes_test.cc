// Pkt2Kyr's output, byte for byte, for generated packets: several
// thousand messages in many packets and one packet of odd messages (long
// and cut lines, a line past the reader's line length, a message of
// megabytes, Unix line ends, more area tags than areas, control
// characters, dates of both forms), converted new and then appended to.
// The checksums are those of a run of the program as it stood when the
// test was written; a change to any byte of any file shows here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/fido_packet.h"
#include "tests/damage/damage_support.h"
#include "tests/support/e2e.h"
#include "tests/support/fido_packets.h"

namespace dov::test {
namespace {

// FNV-1a over every file's name, length and bytes, in name order.
std::uint64_t checksum(const dir_snapshot& files) {
  std::uint64_t h = 0xcbf29ce484222325u;
  const auto add = [&h](std::string_view bytes) {
    for (const char c : bytes) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3u;
    }
  };
  for (const auto& [name, bytes] : files) {
    add(name);
    add(std::to_string(bytes.size()));
    add(bytes);
  }
  return h;
}

std::string hex(std::uint64_t v) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& date, std::uint16_t attribute, const std::string& text) {
  fido::message_head h;
  h.orig_net = 200;
  h.orig_node = 100;
  h.dest_net = 200;
  h.dest_node = 207;
  h.attribute = attribute;
  h.date = date;
  h.to = to;
  h.from = from;
  h.subject = subject;
  return fido::encode_message_head(h) + text + '\0';
}

const std::string date = "21 Dec 26  03:20:00";

std::string echo(const std::string& tag, const std::string& text) {
  return message("Jane Doe", "All", "In " + tag, date, 0,
                 "AREA:" + tag + "\r\x01MSGID: 2:200/100 " + tag + "\r" + text + "--- x\r * Origin: B (2:200/100.1)\r");
}

// Words of 1 to 12 letters, blanks between, `length` characters.
std::string words(std::size_t length, unsigned seed) {
  std::string t;
  while (t.size() < length) {
    seed = seed * 1103515245u + 12345u;
    t.append(1 + (seed >> 16) % 12, static_cast<char>('a' + (seed >> 8) % 26));
    t += ' ';
  }
  t.resize(length);
  return t;
}

std::string odd_packet(const std::string& case_of_tags) {
  fido::packet_header h;
  h.orig = {2, 200, 207, 0};
  h.dest = {2, 200, 207, 5};
  std::string p = fido::encode_packet_header(h);
  const std::string long_word(150, 'w');
  p += echo("LONG.LINES", words(200, 1) + "\r" + long_word + " tail\r" + " " + std::string(100, 'x') + "\r" +
                              words(70000, 2) + "\r\r");
  std::string huge;
  for (unsigned i = 0; huge.size() < (3u << 20); ++i) huge += words(60 + i % 40, i) + "\r";
  p += echo("HUGE", huge);
  p += echo("UNIX.ENDS", "Line one\r\nLine two\nstill two\r\n\nLast words");
  p += message("Jane Doe", "All", "Empty", date, 0, "");
  p += message("Old Timer", "John Smith", "SEAdog date", "Mon  5 Jan 91 14:07", fido::attribute::received,
               "Hello\r");
  p += message("Odd Clock", "All", "Odd date", "yesterday", 0, "Hi\r");
  p += message("Net Sender", "JOHN SMITH", "Private", date, fido::attribute::is_private,
               "\x01INTL 2:200/207 3:300/30\r\x01" "FMPT 3\r\x01MSGID: 3:300/30.3 abc\x02" "def\rSecret\r");
  p += message("Plain Net", "Somebody Else", "No kludges", date, 0, "Just text\r");
  p += message("Id Only", "John Smith", "Msgid only", date, 0, "\x01MSGID: 1:1/1.1@fidonet 1\rText\r");
  p += message(std::string(35, 'N'), std::string(35, 'T'), std::string(71, 'S'), date, 0, "Full heads\r");
  for (int i = 0; i < 300; ++i) {
    std::string tag = "TAG." + std::to_string(i);
    if (case_of_tags == "lower")
      for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    p += echo(tag, "Tag " + std::to_string(i) + "\r");
  }
  return p + std::string(fido::packet_end);
}

// The checksums of the files after a new mailbag and after an appending
// run; with `one_processor` the program runs on one (no helper threads).
std::vector<std::string> convert_twice(bool one_processor) {
  scratch_dir scratch;
  const std::string in = scratch / "in", mail = scratch / "mail";
  std::filesystem::create_directories(mail);
  write_text(mail + "/Config.Kyr",
             "Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\nArea FIXED.ONE The fixed one\r\n"
             "DOV_EchoStat ECHO.LOG\r\n");
  std::vector<std::string> sums;
  const auto convert = [&](const std::string& append, const std::string& read) {
    run_options o;
    o.cwd = mail;
    o.args = {in + "/*.PKT", "1", "0", append, read, "7", "65535"};
    if (one_processor) o.args.insert(o.args.begin(), {"-c", "0", bin("pkt2kyr")});
    const run_result r = run(one_processor ? "/usr/bin/taskset" : bin("pkt2kyr"), o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(list_dir(in).empty());
    sums.push_back(hex(checksum(snapshot(mail))));
  };
  std::string text;
  for (unsigned i = 0; i < 4; ++i) text += words(40 + 90 * i, i) + "\r";
  write_generated_packets(in, 3000, text);
  write_text(in + "/0000FFFF.PKT", odd_packet("upper"));
  convert("0", "0");
  write_generated_packets(in, 500, "Short\r", 3);
  write_text(in + "/0000FFFF.PKT", odd_packet("lower"));
  convert("1", "1");
  return sums;
}

// Batches are converted on as many processors as there are: with one
// (no helper) and with many, the same bytes.
TEST(Pkt2KyrBytes, GeneratedPacketsGiveTheSameFilesAsEver) {
  const std::vector<std::string> expected = {"2ca9e2bb4f1b541f", "ac306abaeeb490b1"};
  EXPECT_EQ(convert_twice(false), expected);
  if (!file_exists("/usr/bin/taskset")) GTEST_SKIP() << "no taskset";
  EXPECT_EQ(convert_twice(true), expected);
}

}  // namespace
}  // namespace dov::test
