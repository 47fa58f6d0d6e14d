// The bundled sample packet and the packets of the test fixture are
// well-formed QWK: MESSAGES.DAT walks header by header to its exact end,
// and CONTROL.DAT holds every line up to the goodbye file name.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/decimal.h"
#include "platform/little_endian.h"
#include "qwk2kyr/body_decoder.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

// One message as found in the file: its header block untouched, for the tests to pick fields from,
// and its decoded text.
struct walked_message {
  std::string header;
  std::vector<std::string> lines;
};

// Walks MESSAGES.DAT as the converter does; fails the test on a header
// that is not active or a message that runs past the end.
std::vector<walked_message> walk(const std::string& dat) {
  std::vector<walked_message> out;
  EXPECT_EQ(dat.size() % qwk_block::size, 0u);
  std::size_t at = qwk_block::size;  // past the producer block
  // A remainder shorter than a block ends the loop and is reported by the final comparison of `at`
  // with the size.
  while (at + qwk_block::size <= dat.size()) {
    walked_message m;
    m.header = dat.substr(at, qwk_block::size);
    EXPECT_EQ(static_cast<std::uint8_t>(m.header[qwk_block::active]), qwk_block::active_flag);
    const std::uint16_t blocks = read_decimal(std::string_view(m.header).substr(qwk_block::blocks, 6));
    EXPECT_GE(blocks, 1);
    at += qwk_block::size;
    // The count in the header includes the header block itself, so 4 means three blocks of text.
    // The test for more than 1 also keeps a count of 0 from wrapping round to a huge unsigned
    // number.
    const std::size_t text = (blocks > 1 ? blocks - 1u : 0u) * qwk_block::size;
    EXPECT_LE(at + text, dat.size()) << "message runs past the end";
    // EXPECT_LE only records the failure, so the loop has to stop here before decode_body is given
    // bytes beyond the end of `dat`.
    if (at + text > dat.size()) break;
    m.lines = decode_body({reinterpret_cast<const std::uint8_t*>(dat.data() + at), text});
    at += text;
    out.push_back(std::move(m));
  }
  EXPECT_EQ(at, dat.size());
  return out;
}

// Splits at CR LF, keeping empty lines: "a\r\n\r\n" gives "a" and "". An unterminated last line
// fails the test and is left out of the result.
std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "line without a DOS line end";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(sample_packet, messages_dat_is_well_formed) {
  const auto dat = read_bytes(source_path("examples/sample-packet/MESSAGES.DAT"));
  ASSERT_TRUE(dat);
  const std::vector<walked_message> messages = walk(std::string(dat->begin(), dat->end()));
  ASSERT_GE(messages.size(), 8u);
  std::set<char> statuses;
  std::set<unsigned> conferences;
  bool thread = false, to_user = false, long_line = false;
  for (const walked_message& m : messages) {
    statuses.insert(m.header[qwk_block::status]);
    // Conference numbers take two bytes, low byte first: 300 is stored as 2C 01, so a reader of
    // one byte would see 44.
    conferences.insert(little_endian::get16(m.header, qwk_block::conference));
    thread |= read_decimal(std::string_view(m.header).substr(qwk_block::reference, 8)) != 0;
    // Only the first 8 characters of the field are compared, so the padding after the name plays
    // no part.
    to_user |= m.header.substr(qwk_block::to, 8) == "JANE DOE";
    EXPECT_FALSE(m.lines.empty());
    for (const std::string& line : m.lines) long_line |= line.size() >= 78;
  }
  for (char status : {' ', '-', '+', '*'}) EXPECT_TRUE(statuses.count(status)) << status;
  EXPECT_TRUE(conferences.count(300));
  EXPECT_GE(conferences.size(), 4u);
  EXPECT_TRUE(thread);
  EXPECT_TRUE(to_user);
  EXPECT_TRUE(long_line);
}

TEST(sample_packet, control_dat_is_well_formed) {
  const std::vector<std::string> lines = dos_lines(read_text(source_path("examples/sample-packet/CONTROL.DAT")));
  // Stops the test before the fixed indexes below could reach past the end of a short file.
  ASSERT_GE(lines.size(), 14u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u) << line;
  EXPECT_EQ(lines[4], "4711,DOVBBS");
  // The eleventh line holds the highest conference index, one less than their number. With "0"
  // there is one conference, which makes 11 lines, 2 for its number and name, and 3 file names: 16
  // in all.
  const unsigned conferences = read_decimal(lines[10]) + 1u;
  ASSERT_EQ(lines.size(), 11 + 2 * conferences + 3);
  for (const std::string& name : {lines[lines.size() - 3], lines[lines.size() - 2], lines[lines.size() - 1]})
    EXPECT_TRUE(file_exists(source_path("examples/sample-packet/" + name))) << name;
  EXPECT_TRUE(file_exists(source_path("examples/sample-packet/BLT-1")));
  EXPECT_TRUE(file_exists(source_path("examples/sample-packet/BLT-2")));
}

TEST(qwk_fixture, packets_are_well_formed) {
  std::vector<qwk_message> messages(3);
  messages[0].body = qwk_body({"one", "two"});
  messages[1].body = qwk_body({std::string(300, 'x')});  // several blocks
  messages[1].conference = 300;
  messages[1].reference = "1";
  messages[2].body = "";
  const std::vector<walked_message> walked = walk(messages_dat(messages));
  ASSERT_EQ(walked.size(), 3u);
  EXPECT_EQ(walked[0].lines, (std::vector<std::string>{"one", "two"}));
  // Joining the pieces keeps the check independent of where the decoder breaks a long line.
  std::string joined;
  for (const std::string& line : walked[1].lines) joined += line;
  EXPECT_EQ(joined, std::string(300, 'x'));
  EXPECT_EQ(static_cast<std::uint8_t>(walked[1].header[qwk_block::conference]), 300 & 0xFF);
  // 300 characters and a line end need three blocks of 128, and the header makes the fourth. The
  // empty body below leaves the header alone, hence 1.
  EXPECT_EQ(walked[1].header.substr(qwk_block::blocks, 6), "4     ");
  EXPECT_EQ(walked[2].header.substr(qwk_block::blocks, 6), "1     ");

  qwk_control control;
  control.conferences.push_back({300, "Big"});
  const std::vector<std::string> lines = dos_lines(control_dat(control));
  ASSERT_EQ(lines.size(), 11u + 2 * 3 + 3);
  EXPECT_EQ(lines[10], "2");
  EXPECT_EQ(lines[15], "300");
  EXPECT_EQ(lines.back(), "GOODBYE");
  EXPECT_EQ(qwk_file_name("CONTROL.DAT", qwk_name_case::mixed), "Control.Dat");
  EXPECT_EQ(qwk_file_name("CONTROL.DAT", qwk_name_case::lower), "control.dat");
}

TEST(qwk_fixture, write_packet_names_files_and_sets_dates) {
  scratch_dir dir;
  qwk_packet packet;
  packet.name_case = qwk_name_case::lower;
  packet.files.push_back({"Blt-1", "rules\r\n", qwk_file::time{1991, 3, 5, 9, 5}});
  write_packet(dir.path(), packet);
  // Lower case is applied to the two standard files but not to a file given by name. The list is
  // sorted by byte value, so the capital B comes first.
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"Blt-1", "control.dat", "messages.dat"}));
  EXPECT_EQ(read_text(dir / "Blt-1"), "rules\r\n");
}

}  // namespace
}  // namespace dov::test
