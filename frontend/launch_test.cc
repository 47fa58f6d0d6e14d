/*
 * Checks how settings become a converter's path and arguments, without starting a program. The
 * first test feeds make_source_argument directly; the others go through plan_launch and
 * converter_file with invented paths, so no converter has to be installed. Error codes 1 (no
 * source) and 5 (no current directory) are checked at both levels.
 */
#include "frontend/launch.h"

#include <gtest/gtest.h>

#include "frontend/source_argument.h"

namespace dov::frontend {
namespace {

// One call of make_source_argument and its expected result. `text` is compared only when
// `error_code` is 0, so error rows leave it empty.
struct source_case {
  int conversion;
  std::string source;
  char node;
  std::string current_dir;
  int error_code;
  std::string text;
};

TEST(source_argument, every_conversion) {
  const source_case cases[] = {
      {0, "", '1', "/mail", 0, "Archived.Kyr"},
      {0, "old.kyr", '1', "/mail", 0, "old.kyr"},
      {1, "", '1', "/mail", 0, "/mail/*.Pkt"},
      {1, "", '1', "/", 0, "/*.Pkt"},
      {1, "/in/", '1', "/mail", 0, "/in/*.Pkt"},
      {1, "D:", '1', "/mail", 0, "D:/*.Pkt"},
      {1, "", '1', "", 5, ""},
      {2, "", '3', "/mail", 0, "Bat3Mail.Kyr"},
      {2, "x.kyr", '3', "/mail", 0, "x.kyr"},
      {3, "", '1', "/mail", 0, "Messages.Dat"},
      {3, "/p/MESSAGES.DAT", '1', "/mail", 0, "/p/MESSAGES.DAT"},
      {4, "/reply", '1', "/mail", 0, "/reply/*.Msg"},
      {4, "", '1', "/mail", 0, "/mail/*.Msg"},
      {5, "/bags/", '1', "/mail", 0, "/bags/Bat?Mail.Kyr"},
      {5, "", '1', "/mail", 0, "/mail/Bat?Mail.Kyr"},
      {6, "", '3', "/mail", 0, "Bat3Mail.Kyr"},
      {6, "a.kyr", '3', "/mail", 0, "a.kyr"},
      {7, "", '1', "/mail", 0, "VMS_Mail.Dov"},
      {7, "v.txt", '1', "/mail", 0, "v.txt"},
      {8, "/vms", '1', "/mail", 0, "/vms/*.Msg"},
      {8, "", '1', "", 5, ""},
      {9, "anything", 'B', "/mail", 0, "MailBIdx.Kyr"},
      {9, "", '1', "", 0, "Mail1Idx.Kyr"},
      {10, "", '1', "/mail", 0, "*"},
      {10, "x", '1', "/mail", 0, "x"},
      {11, "page.ans", '1', "/mail", 0, "page.ans"},
      {11, "", '1', "/mail", 1, ""},
  };
  for (const source_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.conversion) + " [" + c.source + "] cwd [" + c.current_dir + "]");
    const source_argument a = make_source_argument(c.conversion, c.source, c.node, c.current_dir);
    EXPECT_EQ(a.error_code, c.error_code);
    if (c.error_code == 0) {
      EXPECT_EQ(a.text, c.text);
    }
    if (c.error_code == 1) {
      EXPECT_EQ(a.detail, "(no source specified)");
    }
  }
}

// Settings not assigned here keep their defaults, which pins those too: node "1", three zeros and
// a message limit of 65535.
TEST(launch, plan_for_c3_without_dialogs) {
  settings s;
  s.conversion = 3;
  s.screen_attribute = 7;
  const launch_plan plan = plan_launch(s, "/opt/dov/dov", "/mail");
  EXPECT_EQ(plan.error_code, 0);
  EXPECT_EQ(plan.converter, "Qwk2Kyr");
  EXPECT_EQ(plan.program_path, "/opt/dov/qwk2kyr");
  EXPECT_EQ(plan.args, (std::vector<std::string>{"Messages.Dat", "1", "0", "0", "0", "7", "65535"}));
}

TEST(launch, plan_carries_every_setting) {
  settings s;
  s.conversion = 0;
  s.source = "/a/b.kyr";
  s.node = 'Z';
  s.sort_order = 4;
  s.append = 1;
  s.read = 1;
  // The attribute has to arrive as the decimal number "255", not as a character.
  s.screen_attribute = 0xFF;
  s.message_limit = 0;
  const launch_plan plan = plan_launch(s, "/x/dov", "/mail");
  EXPECT_EQ(plan.program_path, "/x/archive");
  EXPECT_EQ(plan.args, (std::vector<std::string>{"/a/b.kyr", "Z", "4", "1", "1", "255", "0"}));
  // '#' is no usable node, so "1" takes its place in the argument and in the source name alike.
  s.node = '#';
  s.conversion = 9;
  EXPECT_EQ(plan_launch(s, "/x/dov", "/mail").args[1], "1");
  EXPECT_EQ(plan_launch(s, "/x/dov", "/mail").args[0], "Mail1Idx.Kyr");
}

TEST(launch, converter_names) {
  const char* names[] = {"Archive", "Pkt2Kyr", "Kyr2Pkt", "Qwk2Kyr", "Kyr2Rep", "KySplice",
                         "KySlice", "Vms2Kyr", "Kyr2Vms", "ReFlag",  "UnPost",  "Esc2Txt"};
  const char* files[] = {"archive", "pkt2kyr", "kyr2pkt", "qwk2kyr", "kyr2rep", "kysplice",
                         "kyslice", "vms2kyr", "kyr2vms", "reflag",  "unpost",  "esc2txt"};
  for (int n = 0; n < 12; ++n) {
    settings s;
    s.conversion = n;
    // Conversion 11 has no default source and would stop with error 1 if this were left empty.
    s.source = "src";
    const launch_plan plan = plan_launch(s, "/d/dov", "/m");
    EXPECT_EQ(plan.converter, names[n]);
    EXPECT_EQ(plan.program_path, std::string("/d/") + files[n]);
  }
  // 12 is the first number past the table.
  EXPECT_EQ(converter_file(12, "/d/dov"), "");
}

TEST(launch, errors_stop_the_plan) {
  settings s;
  s.conversion = 11;
  EXPECT_EQ(plan_launch(s, "/d/dov", "/m").error_code, 1);
  s.conversion = 4;
  EXPECT_EQ(plan_launch(s, "/d/dov", "").error_code, 5);
}

}  // namespace
}  // namespace dov::frontend
