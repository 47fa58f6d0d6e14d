// --help and --version answer on standard output before anything else
// happens: no screen, no file, status 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"

namespace dov {
namespace {

struct program_case {
  const char* name;
  const char* version_line;
};

const program_case programs[] = {
    {"dov", "dov (DOV) 1.00\n"},
    {"qwk2kyr", "qwk2kyr (DOV) 1.00\n"},
    {"kyr2rep", "kyr2rep (DOV) 1.00\n"},
    {"kwil", "kwil (DOV) 2.00\n"},
    {"reflag", "reflag (DOV) 1.00\n"},
    {"esc2txt", "esc2txt (DOV) 1.00\n"},
    {"unpost", "unpost (DOV) 1.00\n"},
    {"pkt2kyr", "pkt2kyr (DOV) 1.00\n"},
    {"kyr2pkt", "kyr2pkt (DOV) 1.00\n"},
    {"kyr", "kyr (DOV) 1.00\n"},
    {"showscreen", "showscreen (DOV) 1.00\n"},
};

test::run_result run_in(const test::scratch_dir& dir, const std::string& program,
                        const std::vector<std::string>& args) {
  test::run_options o;
  o.cwd = dir.path();
  o.args = args;
  // Both would be written if the program went on to open its screen.
  o.env["DOV_VIDEO"] = dir / "SCREEN.VID";
  o.env["DOV_KEYS"] = dir / "no-keys";
  return test::run(test::bin(program), o);
}

TEST(HelpAndVersion, AnswerOnStandardOutputAndTouchNothing) {
  for (const program_case& p : programs) {
    SCOPED_TRACE(p.name);
    test::scratch_dir dir;
    const test::run_result help = run_in(dir, p.name, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << help.out;
    for (const char* topic : {"Environment:", "DOV_ROWS", "Exit status:"})
      EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
    EXPECT_EQ(help.err, "");
    // Read on an 80-column terminal.
    std::size_t line_start = 0;
    for (std::size_t end; (end = help.out.find('\n', line_start)) != std::string::npos; line_start = end + 1)
      EXPECT_LE(end - line_start, 79u) << help.out.substr(line_start, end - line_start);

    const test::run_result version = run_in(dir, p.name, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, p.version_line);
    EXPECT_EQ(version.err, "");
    EXPECT_TRUE(test::list_dir(dir.path()).empty());
  }
}

// Only the lone argument is a request; in a longer command line "--help" is
// an ordinary argument, so the converters still count their arguments.
TEST(HelpAndVersion, AmongOtherArgumentsKeepTheirOldMeaning) {
  for (const char* converter : {"qwk2kyr", "kyr2rep", "reflag", "esc2txt", "unpost", "pkt2kyr", "kyr2pkt"}) {
    SCOPED_TRACE(converter);
    test::scratch_dir dir;
    const test::run_result r = run_in(dir, converter, {"--help", "1"});
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.out.find("Usage:"), std::string::npos);
  }
}

}  // namespace
}  // namespace dov
