/*
 * Checks how arguments become run settings, which node characters are usable in file names, and
 * the arithmetic of the disk space check. The paths are plain text to these tests; each case fills
 * an argument structure, converts it and compares the fields.
 */
#include "qwk2kyr/run_settings.h"

#include <gtest/gtest.h>

#include "qwk2kyr/disk_check.h"

namespace dov::qwk {
namespace {

TEST(RunSettings, FromTheSevenArguments) {
  converter_args a;
  a.program_path = "/opt/dov/qwk2kyr";
  a.source = "/home/u/qwk/MESSAGES.DAT";
  a.node = 'B';
  a.append = 1;
  // Differs from the append argument, so a mix-up of the two flags would show.
  a.read = 0;
  a.screen_attribute = 0x17;
  a.message_limit = 300;
  const run_settings s = make_run_settings(a, "/opt/dov/qwk2kyr");
  EXPECT_EQ(s.program_dir, "/opt/dov/");
  EXPECT_EQ(s.packet_dir, "/home/u/qwk/");
  EXPECT_EQ(s.node, 'B');
  EXPECT_TRUE(s.append);
  EXPECT_FALSE(s.mark_read);
  EXPECT_EQ(s.screen_attribute, 0x17);
  EXPECT_EQ(s.message_limit, 300);
  EXPECT_EQ(mailbag::node_name("User%c.Kyr", s.node), "UserB.Kyr");
  EXPECT_EQ(mailbag::node_name("Bat%cMail.Kyr", s.node), "BatBMail.Kyr");
}

// The directory is whatever stands up to and including the last '/', judged by the text alone.
// Without a '/' it is empty, and packet file names are then relative to the current directory.
TEST(RunSettings, PacketDirectoryOfTheSource) {
  struct {
    const char* source;
    const char* packet_dir;
  } cases[] = {
      {"/qwk/MESSAGES.DAT", "/qwk/"},
      {"/qwk", "/"},  // a directory without its trailing separator is a file name
      {"/qwk/", "/qwk/"},
      {"MESSAGES.DAT", ""},
      {"", ""},
      {"rel/dir/x", "rel/dir/"},
  };
  for (const auto& c : cases) {
    converter_args a;
    a.source = c.source;
    EXPECT_EQ(make_run_settings(a, "/bin/qwk2kyr").packet_dir, c.packet_dir) << c.source;
  }
}

TEST(RunSettings, AppendAndReadOnlyWhenOne) {
  // 65535 shows that the flags compare with 1 exactly rather than testing for any set bit.
  for (std::uint16_t v : {0, 2, 65535}) {
    converter_args a;
    a.append = v;
    a.read = v;
    const run_settings s = make_run_settings(a, "");
    EXPECT_FALSE(s.append) << v;
    EXPECT_FALSE(s.mark_read) << v;
  }
}

// Every argument set here except the reader flag must be without effect.
TEST(RunSettings, ReaderModeUsesTheBuiltInValues) {
  converter_args a;
  a.started_by_reader = true;
  a.source = "/ignored/MESSAGES.DAT";
  a.node = 'C';
  a.append = 1;
  const run_settings s = make_run_settings(a, "/opt/dov/qwk2kyr");
  EXPECT_TRUE(s.started_by_reader);
  EXPECT_EQ(s.node, '1');
  EXPECT_EQ(s.packet_dir, "");
  EXPECT_FALSE(s.append);
  EXPECT_EQ(s.message_limit, 65535);
}

TEST(RunSettings, NodeThatCannotStandInAFileName) {
  EXPECT_EQ(usable_node('/'), '1');
  EXPECT_EQ(usable_node('\0'), '1');
  EXPECT_EQ(usable_node(' '), '1');
  EXPECT_EQ(usable_node('Z'), 'Z');
}

// Neither the path nor its directory part is shortened.
TEST(RunSettings, LongSourceKeptWhole) {
  converter_args a;
  a.source = std::string(120, 'd') + "/MESSAGES.DAT";
  EXPECT_EQ(make_run_settings(a, "").source_path, a.source);
  EXPECT_EQ(make_run_settings(a, "").packet_dir, std::string(120, 'd') + "/");
}

// Free space equal to the bound is enough; one byte less is not.
TEST(DiskCheck, FreeSpaceAgainstTheBound) {
  EXPECT_TRUE(enough_space(500000, 500000));
  EXPECT_FALSE(enough_space(499999, 500000));
  EXPECT_TRUE(enough_space(-1, 500000));  // unknown free space stops nothing
  // 64-bit: a bound past 4 GB does not overflow.
  EXPECT_TRUE(enough_space(9'000'000'000LL, 8'000'000'000LL));
  EXPECT_FALSE(enough_space(8'000'000'000LL, 8'000'000'001LL));
  // The bound must exceed the 4,000,000,000 given here, a value that a signed 32-bit number could
  // not hold.
  const messages_extent big{65535, 10'000'000, 4'000'000'000LL};
  EXPECT_GT(mailbag_bound(big, 2), 4'000'000'000LL);
}

}  // namespace
}  // namespace dov::qwk
