// Boards that number their conferences beyond 255: each conference gets
// an area and the mailbag a conference table, kept when a packet is
// appended and gone with a new mailbag that needs none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/qwk2kyr/qwk2kyr_run.h"
#include "tests/support/qwk_fixture.h"

namespace dov::test {
namespace {

// A packet listing `conferences`, with one message in each.
qwk_packet packet_of(const std::vector<qwk_conference>& conferences) {
  qwk_packet p;
  p.control.conferences = conferences;
  int number = 1;
  for (const qwk_conference& c : conferences) {
    qwk_message m;
    m.number = std::to_string(number++);
    m.conference = c.number;
    m.subject = "In " + c.name;
    m.body = qwk_body({"Text"});
    p.messages.push_back(m);
  }
  return p;
}

// The area of each index record.
std::vector<unsigned> index_areas(const std::string& index) {
  std::vector<unsigned> areas;
  for (std::size_t at = 0; at + 12 <= index.size(); at += 12)
    areas.push_back(static_cast<unsigned char>(index[at + 2]) + 256u * static_cast<unsigned char>(index[at + 3]));
  return areas;
}

void convert(scratch_dir& cwd, const qwk_packet& packet, const std::string& append = "0") {
  std::filesystem::create_directories(cwd / "pk");
  write_packet(cwd / "pk", packet);
  const qwk_run r = run_qwk2kyr(cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", append));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
}

TEST(ConferenceTable, AreasForConferencesAboveTheLastAreaAndKeptWhenAppending) {
  scratch_dir cwd;
  convert(cwd, packet_of({{0, "E-mail"}, {1001, "Chat"}, {7, "Seven"}, {1002, "Sysop"}}));
  EXPECT_EQ(read_text(cwd / "CONFS1.KYR"), "0 0\r\n1 1001\r\n2 1002\r\n7 7\r\n");
  EXPECT_EQ(index_areas(read_text(cwd / "MAIL1IDX.KYR")), (std::vector<unsigned>{0, 1, 7, 2}));
  const std::string areas = read_text(cwd / "AREAS1.KYR");
  EXPECT_EQ(areas.substr(0, 24), "||Chat|Chat|Sysop|Sysop|");
  EXPECT_NE(read_text(cwd / "BAT1MAIL.KYR").find("Group:  Sysop (2)"), std::string::npos);

  // The board's next packet lists another conference first: the areas the
  // mailbag has stay, the new one takes the next free area.
  convert(cwd, packet_of({{2001, "Files"}, {1002, "Sysop"}, {1001, "Chat"}}), "1");
  EXPECT_EQ(read_text(cwd / "CONFS1.KYR"), "0 0\r\n1 1001\r\n2 1002\r\n3 2001\r\n7 7\r\n");
  EXPECT_EQ(index_areas(read_text(cwd / "MAIL1IDX.KYR")), (std::vector<unsigned>{0, 1, 7, 2, 3, 2, 1}));

  // A new mailbag of a packet below 256 has no table: the old one goes.
  convert(cwd, packet_of({{0, "Main"}, {1, "General"}}));
  EXPECT_FALSE(file_exists(cwd / "CONFS1.KYR"));
  EXPECT_EQ(index_areas(read_text(cwd / "MAIL1IDX.KYR")), (std::vector<unsigned>{0, 1}));
}

TEST(ConferenceTable, AppendingToAMailbagWithoutATableKeepsTheAreasOfItsMessages) {
  scratch_dir cwd;
  convert(cwd, packet_of({{0, "Main"}, {1, "General"}, {3, "Three"}}));
  EXPECT_FALSE(file_exists(cwd / "CONFS1.KYR"));
  convert(cwd, packet_of({{1001, "Chat"}, {2, "Two"}}), "1");
  EXPECT_EQ(read_text(cwd / "CONFS1.KYR"), "1 1\r\n2 2\r\n3 3\r\n4 1001\r\n");
  EXPECT_EQ(index_areas(read_text(cwd / "MAIL1IDX.KYR")), (std::vector<unsigned>{0, 1, 3, 4, 2}));
}

TEST(ConferenceTable, MoreConferencesThanAreasTheRestInArea0) {
  std::vector<qwk_conference> many;
  for (std::uint16_t n = 0; n < 300; ++n) many.push_back({static_cast<std::uint16_t>(1000 + n), "C" + std::to_string(n)});
  scratch_dir cwd;
  std::filesystem::create_directories(cwd / "pk");
  write_packet(cwd / "pk", packet_of(many));
  const qwk_run r = run_qwk2kyr(cwd.path(), qwk_args("pk/MESSAGES.DAT"));
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  const std::vector<unsigned> areas = index_areas(read_text(cwd / "MAIL1IDX.KYR"));
  ASSERT_EQ(areas.size(), 300u);
  EXPECT_EQ(areas[254], 255u);
  EXPECT_EQ(areas[255], 0u);
  EXPECT_EQ(areas[299], 0u);
  EXPECT_NE(box_text(r.screen, 1).find("300 messages converted"), std::string::npos);
  EXPECT_NE(box_text(r.screen, 2).find("45 conferences without an area: in area 0."), std::string::npos)
      << box_text(r.screen, 2);
}

TEST(ConferenceTable, DamagedTableOfTheAppendedMailbagChangesNothing) {
  scratch_dir cwd;
  convert(cwd, packet_of({{0, "Main"}, {1001, "Chat"}}));
  write_text(cwd / "CONFS1.KYR", "1 x\r\n");
  const std::string index = read_text(cwd / "MAIL1IDX.KYR");
  write_packet(cwd / "pk", packet_of({{1001, "Chat"}}));
  const qwk_run r = run_qwk2kyr(cwd.path(), qwk_args("pk/MESSAGES.DAT", "1", "1"));
  EXPECT_EQ(r.result.status, 2);
  EXPECT_EQ(read_text(cwd / "MAIL1IDX.KYR"), index);
  EXPECT_TRUE(file_exists(cwd / "pk/MESSAGES.DAT"));
}

}  // namespace
}  // namespace dov::test
