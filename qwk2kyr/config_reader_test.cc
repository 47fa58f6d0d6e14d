/*
 * Runs configuration texts through read_config and checks the values that come out. Each text
 * passes from a memory source through the text reader, which cuts it into pieces of at most 79
 * bytes, to apply_config_line, which matches a key at the start of a piece. The tests therefore
 * cover both the parsing of single values and the effects of cutting, line ends, zero bytes and
 * the end-of-file character.
 */
#include "qwk2kyr/config_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace dov::qwk {
namespace {

// Starts from fresh defaults on each call, so no case sees another's values. start_limit stands
// for a limit given on the command line; 65535 means none was given.
config_values read(const std::string& text, std::uint16_t start_limit = 65535) {
  config_values v;
  v.message_limit = start_limit;
  memory_source source(text);
  read_config(source, v);
  return v;
}

TEST(ConfigReader, Defaults) {
  const config_values v = read("");
  EXPECT_EQ(v.address, (fido_address{0, 0, 0, 0}));
  EXPECT_EQ(v.point_net, 30027);
  EXPECT_EQ(v.echo_log, "");
  EXPECT_EQ(v.message_limit, 65535);
}

TEST(ConfigReader, Addresses) {
  struct {
    const char* line;
    fido_address expected;
  } cases[] = {
      {"dov_address 2:280/5.1@fidonet.org\n", {2, 280, 5, 1}},
      {"DOV_Address 2:280/5\n", {2, 280, 5, 0}},
      {"DOV_Address 2:280/5.1 some comment\n", {2, 280, 5, 1}},
      {"DOV_ADDRESS 1:2\n", {1, 2, 0, 0}},
      {"DOV_Address \n", {0, 0, 0, 0}},
      {"DOV_Address ::2:280/5.1\n", {2, 280, 5, 1}},  // each field skips its own end characters
      {"DOV_Address 2:280/.5\n", {2, 280, 5, 0}},
      {"DOV_Address 70000:1/1\n", {4464, 1, 1, 0}},      // modulo 65536
      {"DOV_Address x:y/z.w\n", {0, 0, 0, 0}},
  };
  // A field ends at its own delimiter, and leading delimiters are skipped. In "2:280/.5" the node
  // field skips the dot and takes the 5, which leaves nothing for the point. 70000 wraps to 70000
  // - 65536 = 4464.
  for (const auto& c : cases) EXPECT_EQ(read(c.line).address, c.expected) << c.line;
}

// The second line has no point, and the result is 0 rather than the 1 of the first line: an
// address is replaced whole, not merged field by field.
TEST(ConfigReader, AddressLineReplacesAllFour) {
  EXPECT_EQ(read("DOV_Address 2:280/5.1\nDOV_Address 3:4/6\n").address, (fido_address{3, 4, 6, 0}));
}

TEST(ConfigReader, EchoLogNames) {
  struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"DOV_EchoStat  C:\\LOGS\\ECHO.LOG  \n", "C:\\LOGS\\ECHO.LOG"},
      {"dov_echostat echo.log\n", "echo.log"},
      {"DOV_EchoStat logs/echo.log\n", "logs/echo.log"},  // the separator is allowed here
      {"DOV_EchoStat ECHO LOG\n", ""},
      {"DOV_EchoStat echo*.log\n", ""},
      {"DOV_EchoStat echo+\n", ""},
      {"DOV_EchoStat a,b\n", ""},
      {"DOV_EchoStat a;b\n", ""},
      {"DOV_EchoStat a>b\n", ""},
      {"DOV_EchoStat a?b\n", ""},
      {"DOV_EchoStat a|b\n", ""},
      {"DOV_EchoStat \t\n", ""},
      {"DOV_EchoStat a\tb\n", "a\tb"},
  };
  // Blanks are trimmed at both ends before the forbidden characters are looked for, so only a
  // blank inside the name rejects it. A tab is not among the forbidden characters and stays inside
  // a name.
  for (const auto& c : cases) EXPECT_EQ(read(c.line).echo_log, c.expected) << c.line;
}

TEST(ConfigReader, EchoLogNameAtMostSixtySixCharacters) {
  // The piece ends after 79 characters; the rest of the line is a further
  // line that matches no key.
  const std::string name(100, 'e');
  // The key with its blank takes 13 characters, so the first piece has room for 79 - 13 = 66 of
  // the name, exactly max_echo_log_name.
  EXPECT_EQ(read("DOV_EchoStat " + name + "\n").echo_log, std::string(66, 'e'));
}

TEST(ConfigReader, Limits) {
  struct {
    const char* text;
    std::uint16_t start;
    std::uint16_t expected;
  } cases[] = {
      {"DOV_Limit 0\n", 65535, 65535},
      {"DOV_Limit 500\n", 65535, 500},
      {"DOV_Limit 500\n", 300, 300},  // the command line's limit stays
      {"DOV_Limit 70000\n", 65535, 4464},
      {"DOV_Limit\n", 65535, 65535},
      {"DOV_Limit    42 junk\n", 65535, 42},
      {"DOV_Limit 500\nDOV_Limit 600\n", 65535, 500},  // counted only while there is no limit
      {"DOV_Limit 0\nDOV_Limit 600\n", 65535, 600},
  };
  // 65535 doubles as "no limit yet": the first nonzero limit closes the setting, while a 0 is
  // stored as 65535 and leaves it open for a later line.
  for (const auto& c : cases) EXPECT_EQ(read(c.text, c.start).message_limit, c.expected) << c.text;
}

TEST(ConfigReader, PointNet) {
  EXPECT_EQ(read("DOV_PointNet 12345\n").point_net, 12345);
  EXPECT_EQ(read("dov_pointnet   99\n").point_net, 99);
  // Without its trailing blank the key is not recognised and the default stays; with a blank and
  // no digits, as in the next check, the value becomes 0.
  EXPECT_EQ(read("DOV_PointNet\n").point_net, 30027);
  EXPECT_EQ(read("DOV_PointNet abc\n").point_net, 0);
  EXPECT_EQ(read("DOV_PointNet 1\nDOV_PointNet 2\n").point_net, 2);
}

TEST(ConfigReader, KeysNeedTheirTrailingSpace) {
  const config_values v = read("DOV_EchoStat\nDOV_Address:2:280/5\nDOV_PointNet:7\nXDOV_Limit 5\n");
  EXPECT_EQ(v.echo_log, "");
  EXPECT_EQ(v.address, (fido_address{0, 0, 0, 0}));
  EXPECT_EQ(v.point_net, 30027);
  EXPECT_EQ(v.message_limit, 65535);
}

// The final piece is applied before the loop stops at the end of the text. A carriage return
// counts as white space, so it does not end up in the log name.
TEST(ConfigReader, LastLineWithoutLineEndAndCrLf) {
  EXPECT_EQ(read("DOV_PointNet 7").point_net, 7);
  EXPECT_EQ(read("DOV_Address 2:280/5.1\r\nDOV_EchoStat e.log\r\n").echo_log, "e.log");
}

TEST(ConfigReader, LongLinesAreReadInPieces) {
  // A key at the start of the 80th character counts as a line of its own.
  const std::string text = std::string(79, 'x') + "DOV_PointNet 5\n";
  EXPECT_EQ(read(text).point_net, 5);
}

TEST(ConfigReader, BinaryJunkIsIgnored) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) {
    // 37 is odd, so the products run through all 256 byte values, zero bytes included; 0x1A is
    // left out because it would end the reading before the key.
    const char c = static_cast<char>((i * 37) & 0xFF);
    if (c != 0x1A) junk.push_back(c);
  }
  EXPECT_EQ(read(junk + "\nDOV_PointNet 9\n").point_net, 9);
  // 0x1A ends a DOS text file: nothing after it counts.
  EXPECT_EQ(read("DOV_PointNet 8\n\x1a\nDOV_PointNet 9\n").point_net, 8);
}

TEST(ConfigReader, ZeroByteInsideALine) {
  // The length is given because a plain C string would stop at the zero byte: 13 for the key, 5
  // for "ab", the zero and "cd", 1 for the line end.
  const std::string text("DOV_EchoStat ab\0cd\n", 19);
  EXPECT_EQ(read(text).echo_log, "ab");
}

}  // namespace
}  // namespace dov::qwk
