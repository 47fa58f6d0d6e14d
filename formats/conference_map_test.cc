/*
 * Tests the conference table at three levels: the map filled by hand, the parser on good and bad
 * bytes, and the reader on files in a scratch directory. The last level tells a missing file from
 * one that is there but unusable.
 */
#include "formats/conference_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/e2e.h"

namespace dov::formats {
namespace {

TEST(ConferenceMap, AreasWithoutAnEntryAreTheirOwnConference) {
  conference_map map;
  // Added in descending order on purpose: the encoded text below must still come out ascending.
  ASSERT_TRUE(map.add(2, 1002));
  ASSERT_TRUE(map.add(1, 1001));
  ASSERT_TRUE(map.add(0, 0));
  EXPECT_FALSE(map.add(3, 1001)) << "a conference twice";
  EXPECT_FALSE(map.add(1, 7)) << "an area twice";
  EXPECT_EQ(map.conference_of(1), 1001);
  EXPECT_EQ(map.conference_of(2), 1002);
  EXPECT_EQ(map.conference_of(5), 5);
  EXPECT_EQ(map.conference_of(300), 300);
  EXPECT_EQ(map.area_of(1002), std::optional<std::uint8_t>(2));
  EXPECT_EQ(map.area_of(5), std::nullopt);
  EXPECT_EQ(encode_conference_map(map), "0 0\r\n1 1001\r\n2 1002\r\n");
  EXPECT_EQ(conference_map_name('B'), "ConfsB.Kyr");
}

TEST(ConferenceMap, FileBytesReadBack) {
  // Mixes both accepted line ends and takes in the extremes, area 255 and conference 65535.
  const auto parsed = parse_conference_map("0 0\r\n1 1001\r\n7 65535\n255 3\r\n");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->entries(),
            (std::vector<area_conference>{{0, 0}, {1, 1001}, {7, 65535}, {255, 3}}));
  // No bytes at all make a valid table without entries, not a damaged one.
  EXPECT_TRUE(parse_conference_map("")->empty());
}

TEST(ConferenceMap, DamagedTablesRefused) {
  // Each entry breaks the format in one place, so a parser that grows lenient on one rule fails on
  // the entry for it.
  const char* cases[] = {
      "1 1001",             // no line end
      "1 1001\r\n2",        // a piece after the last line
      "1  1001\r\n",        // two blanks
      "1\t1001\r\n",        // a tab
      "256 1\r\n",          // area past 255
      "1 65536\r\n",        // conference past 16 bits
      "1 0001001\r\n",      // too many digits
      "-1 5\r\n",           // a sign
      "2 1002\r\n1 1001\r\n",  // not ascending
      "1 1001\r\n1 1002\r\n",  // an area twice
      "1 1001\r\n2 1001\r\n",  // a conference twice
      "1 1001\r\r\n",       // a stray carriage return
      "\r\n",               // an empty line
  };
  for (const char* c : cases) EXPECT_FALSE(parse_conference_map(c)) << c;
}

TEST(ConferenceMap, ReadFromTheMailDirectory) {
  test::scratch_dir dir;
  // The reader puts the file name straight after this string, so it has to end with a separator.
  const std::string d = dir / "";
  EXPECT_EQ(read_conference_map(d, '1').status, conference_map_status::none);
  // Written in capitals while the pattern says "Confs1.Kyr", so finding it proves that letter case
  // is ignored.
  test::write_text(dir / "CONFS1.KYR", "1 1001\r\n");
  const conference_map_read r = read_conference_map(d, '1');
  ASSERT_EQ(r.status, conference_map_status::ok);
  EXPECT_EQ(r.map.conference_of(1), 1001);
  test::write_text(dir / "CONFS2.KYR", "1 x\r\n");
  EXPECT_EQ(read_conference_map(d, '2').status, conference_map_status::damaged);
  // A directory of the right name exists but is no ordinary file, so the status is damaged, not
  // none.
  std::filesystem::create_directory(dir / "CONFS3.KYR");
  EXPECT_EQ(read_conference_map(d, '3').status, conference_map_status::damaged);
  // 10000 bytes exceed the limit of 4096, so the size alone refuses this file before it is parsed.
  test::write_text(dir / "CONFS4.KYR", std::string(10000, '1'));
  EXPECT_EQ(read_conference_map(d, '4').status, conference_map_status::damaged);
}

}  // namespace
}  // namespace dov::formats
