// Esc2Txt against the summary Qwk2Kyr writes for the same welcome screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/damage/damage_support.h"
#include "tests/more_conv/converter_run.h"
#include "tests/support/e2e.h"
#include "tests/support/qwk_fixture.h"

namespace dov {
namespace {

namespace fs = std::filesystem;

// A board screen: colours, a cleared page, cursor moves and saves, a line
// longer than the page, and more lines than the page holds, so it scrolls.
std::string board_screen() {
  std::string s = "\x1b[0;1;33;44m\x1b[2JWelcome to the board\r\n";
  // The restore puts the cursor back right after "Placed", so the "!" lands on the space that was
  // written there: "Placed!at 5;10".
  s += "\x1b[5;10HPlaced\x1b[s at 5;10\x1b[u!\x1b[2;1H\x1b[K\x1b[3C right\r\n";
  s += std::string(85, '=') + "\r\n";
  for (int i = 0; i < 60; ++i) s += "\x1b[32mline " + std::to_string(i) + "\x1b[0m\r\n";
  // The cursor goes home after the scrolling, so this overwrites the start of a row already
  // filled. \x1a is the DOS end-of-file mark.
  s += "\x1b[1;1HTop again\x1a ignored after the end";
  return s;
}

// What Qwk2Kyr puts into a new summary for `welcome`: the summary up to the
// empty line before its heading.
std::string summary_text_of(const std::string& welcome) {
  test::scratch_dir dir;
  fs::create_directories(dir / "pk");
  test::qwk_packet packet;
  packet.control.news_file = "";
  packet.files = {{"WELCOME", welcome, {}}};
  test::write_packet(dir / "pk", packet);
  const test::run_result r = test::run_converter("qwk2kyr", dir.path(), test::converter_args("pk/MESSAGES.DAT"));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string summary = test::read_text(dir / "SUMMARY1.KYR");
  // The match starts at the line end that makes up the empty line, so the text returned keeps the
  // line end of its own last row and drops the empty one.
  const std::size_t heading = summary.find("\r\nMessages that you selected to read");
  // ASSERT_NE cannot be used in a function that returns a value. Without the heading the whole
  // summary is returned, and the comparisons in the caller then run on that.
  EXPECT_NE(heading, std::string::npos);
  return summary.substr(0, heading);
}

TEST(Esc2Txt, WritesWhatTheSummaryHoldsForTheSameScreen) {
  const std::string expected = summary_text_of(board_screen());
  // Guards against comparing two nearly empty texts: 50 rows with nothing but their two-byte line
  // ends would already be 100 bytes.
  ASSERT_GT(expected.size(), 50u * 2);
  struct {
    const char* name;
    const char* append;
    const char* old_output;  // nullptr: none
    std::string result;
    const char* output;  // a replaced file takes the name the package gives it
  } cases[] = {
      {"new", "0", nullptr, expected, "BOARD.TXT"},
      {"replacing", "0", "old text\r\n", expected, "BOARD.TXT"},
      {"appended", "1", "old text\r\n", "old text\r\n" + expected, "board.txt"},
      {"appended to nothing", "1", nullptr, expected, "BOARD.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::scratch_dir dir;
    fs::create_directories(dir / "in");
    test::write_text(dir / "in/Board.Ans", board_screen());
    // The old file has a lower-case name, so the run has to match it without regard to case.
    // Appending keeps that name, while replacing ends with BOARD.TXT.
    if (c.old_output) test::write_text(dir / "board.txt", c.old_output);
    const test::screen_run r = test::run_on_screen("esc2txt", dir.path(), test::seven_args("in/Board.Ans", c.append));
    ASSERT_EQ(r.result.status, 0) << r.screen;
    const std::string output = c.output;
    EXPECT_EQ(test::read_text(dir / output), c.result);
    // The exact listing also shows that a replaced board.txt does not stay beside the new
    // BOARD.TXT.
    EXPECT_EQ(test::list_dir(dir.path()), (std::vector<std::string>{output, "in"}));
    // The count covers the lines of this run only: it is 51 in the appended case too, where "old
    // text" comes on top.
    EXPECT_NE(r.screen.find("51 lines written to " + output + "."), std::string::npos) << r.screen;
  }
}

// A .TXT source cannot have .TXT as its output too, so the result goes to NOTES.ASC. The source is
// named in lower case but found as NOTES.TXT.
TEST(Esc2Txt, TextSourceGoesToAscAndFailuresChangeNothing) {
  test::scratch_dir dir;
  test::write_text(dir / "NOTES.TXT", "plain\r\n");
  test::screen_run r = test::run_on_screen("esc2txt", dir.path(), test::seven_args("notes.txt"));
  ASSERT_EQ(r.result.status, 0) << r.screen;
  // The output has one line end more than the source, for the empty row after its last line.
  EXPECT_EQ(test::read_text(dir / "NOTES.ASC"), "plain\r\n\r\n");

  struct {
    const char* name;
    const char* source;
    const char* append;
    int status;
  } failures[] = {
      {"no such source", "missing.ans", "0", 1},
      {"a directory as source", "sub", "0", 1},
      {"the output a directory", "out.ans", "1", 1},
  };
  std::filesystem::create_directories(dir / "sub");
  // A directory with the name that out.ans leads to, so the source opens but the output cannot.
  std::filesystem::create_directories(dir / "OUT.TXT");
  test::write_text(dir / "out.ans", "x");
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    // Taken anew for each case, so a difference belongs to that case alone.
    const test::dir_snapshot before = test::snapshot(dir.path());
    r = test::run_on_screen("esc2txt", dir.path(), test::seven_args(f.source, f.append));
    EXPECT_EQ(r.result.status, f.status);
    EXPECT_EQ(test::differences(before, test::snapshot(dir.path())), "");
    EXPECT_EQ(test::list_dir(dir.path()),
              (std::vector<std::string>{"NOTES.ASC", "NOTES.TXT", "OUT.TXT", "out.ans", "sub"}));
  }
}

}  // namespace
}  // namespace dov
