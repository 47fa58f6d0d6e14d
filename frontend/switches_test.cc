#include "frontend/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dov::frontend {
namespace {

struct expected {
  int conversion = no_conversion;
  std::string source;
  char node = '1';
  int sort_order = 0, append = 0, read = 0;
  unsigned message_limit = 65535;
};

struct switch_case {
  std::vector<std::string> args;
  expected want;
};

TEST(switches, table_of_accepted_and_ignored_forms) {
  const std::string path78 = "/" + std::string(77, 'd');  // "/s" + 78 characters: 80 in all
  const switch_case cases[] = {
      {{}, {}},
      // /c: names and numbers, whole, case ignored; a later switch wins.
      {{"/cqwk2kyr"}, {.conversion = 3}},
      {{"/CQWK2KYR"}, {.conversion = 3}},
      {{"/c3"}, {.conversion = 3}},
      {{"/cArchive"}, {.conversion = 0}},
      {{"/c0"}, {.conversion = 0}},
      {{"/c10"}, {.conversion = 10}},
      {{"/cunpost"}, {.conversion = 10}},
      {{"/c11"}, {.conversion = 11}},
      {{"/cEsc2Txt"}, {.conversion = 11}},
      {{"/cKySplice"}, {.conversion = 5}},
      {{"/cKySlice"}, {.conversion = 6}},
      {{"/c12"}, {}},
      {{"/cQwk"}, {}},
      {{"/c03"}, {}},
      {{"/c"}, {}},
      {{"/c-1"}, {}},
      {{"/c3", "/c4"}, {.conversion = 4}},
      {{"/c3", "/cQwk"}, {.conversion = 3}},
      // /n: third character in upper case, anything goes; bare /n ignored.
      {{"/nb"}, {.node = 'B'}},
      {{"/n0"}, {.node = '0'}},
      {{"/n#"}, {.node = '#'}},
      {{"/nZed"}, {.node = 'Z'}},
      {{"/n"}, {}},
      {{"/N7"}, {.node = '7'}},
      // /l: decimal reading kept in 16 bits.
      {{"/l70000"}, {.message_limit = 70000 % 65536}},
      {{"/l-1"}, {.message_limit = 65535}},
      {{"/l"}, {.message_limit = 0}},
      {{"/l0"}, {.message_limit = 0}},
      {{"/l  +12x"}, {.message_limit = 12}},
      {{"/lots"}, {.message_limit = 0}},
      // /a: anything beginning with /a.
      {{"/a"}, {.append = 1}},
      {{"/append"}, {.append = 1}},
      {{"/A0"}, {.append = 1}},
      // /f and /o: names and numbers, whole.
      {{"/fRead"}, {.read = 1}},
      {{"/f1"}, {.read = 1}},
      {{"/fread", "/fNone"}, {.read = 0}},
      {{"/f0"}, {}},
      {{"/fR"}, {}},
      {{"/oDate"}, {.sort_order = 1}},
      {{"/oname"}, {.sort_order = 2}},
      {{"/oSubject"}, {.sort_order = 3}},
      {{"/oSubj"}, {}},
      {{"/o4"}, {.sort_order = 4}},
      {{"/oArea", "/oNone"}, {.sort_order = 0}},
      {{"/o5"}, {}},
      // /s: the rest of the argument, up to 80 characters in all.
      {{"/sD:"}, {.source = "D:"}},
      {{"/smail/in"}, {.source = "mail/in"}},
      {{"/S/tmp"}, {.source = "/tmp"}},
      {{"/s"}, {}},
      {{"/sa", "/s"}, {.source = "a"}},
      {{"/s" + path78}, {.source = path78}},
      // Not switches at all.
      {{"", "/", "x", "//c3", "-c3", "c3", "/x", "/\xff", std::string(1, '\0')}, {}},
      {{"/c3", std::string(100000, 'x'), "/n" + std::string(5000, '\xe3')}, {.conversion = 3, .node = '\xe3'}},
  };
  for (const switch_case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a.substr(0, 20) + "]";
    SCOPED_TRACE(shown);
    settings s;
    ASSERT_EQ(read_switches(c.args, s), switch_result::ok);
    EXPECT_EQ(s.conversion, c.want.conversion);
    EXPECT_EQ(s.source, c.want.source);
    EXPECT_EQ(s.node, c.want.node);
    EXPECT_EQ(s.sort_order, c.want.sort_order);
    EXPECT_EQ(s.append, c.want.append);
    EXPECT_EQ(s.read, c.want.read);
    EXPECT_EQ(s.message_limit, c.want.message_limit);
  }
}

// A source may be as long as a path may be here; only a longer one is refused.
TEST(switches, source_longer_than_a_path_may_be_is_refused) {
  for (const std::size_t length : {files::max_path_length + 1, files::max_path_length + 2, std::size_t{100000}}) {
    settings s;
    const std::vector<std::string> args = {"/c3", "/s" + std::string(length, 'p'), "/c4"};
    EXPECT_EQ(read_switches(args, s), switch_result::source_too_long) << length;
    EXPECT_EQ(s.conversion, 3) << "arguments after it are not read";
  }
  for (const std::size_t length : {std::size_t{79}, std::size_t{200}, files::max_path_length}) {
    settings s;
    EXPECT_EQ(read_switches({"/s" + std::string(length, 'p')}, s), switch_result::ok) << length;
    EXPECT_EQ(s.source.size(), length);
  }
  settings s;
  // Other switches may be as long as they like.
  EXPECT_EQ(read_switches({"/a" + std::string(5000, 'x'), "/o" + std::string(5000, 'x')}, s), switch_result::ok);
}

TEST(switches, node_outside_the_alphabet_is_shown_and_passed_as_1) {
  EXPECT_EQ(shown_node('0'), '1');
  EXPECT_EQ(shown_node('#'), '1');
  EXPECT_EQ(shown_node('b'), '1');
  EXPECT_EQ(shown_node('\0'), '1');
  EXPECT_EQ(shown_node('B'), 'B');
  EXPECT_EQ(shown_node('Z'), 'Z');
  EXPECT_EQ(shown_node('9'), '9');
}

}  // namespace
}  // namespace dov::frontend
