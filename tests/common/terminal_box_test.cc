// The error box on a real terminal: qwk2kyr without arguments inside tmux
// at 80 x 25, read back with capture-pane.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov {
namespace {

// The box is drawn on the alternate screen; as the program ends its three
// lines are left on the normal screen below the shell's earlier output,
// the prompt after them.
TEST(TerminalErrorBox, LinesStayOnTheNormalScreenAndThePromptFollows) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::scratch_dir dir;
  test::tmux_options o;
  o.rows = 25;
  o.cwd = dir.path();
  o.env = {{"PS1", "$ "}, {"ENV", ""}};
  test::tmux_session t("/bin/sh", o);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("$ "));
  t.send_text("clear; echo earlier-output; '" + test::bin("qwk2kyr") + "'");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("[21]:"));
  ASSERT_TRUE(t.wait_for("\n$ "));
  const std::string text = t.capture();
  SCOPED_TRACE(text);
  EXPECT_EQ(test::capture_row(text, 0).rfind("earlier-output", 0), 0u);
  EXPECT_EQ(test::capture_row(text, 1).rfind("Sorry, it seems like something went wrong [21]:", 0), 0u);
  EXPECT_EQ(test::capture_row(text, 2).rfind("Incorrect number of arguments at program start.", 0), 0u);
  EXPECT_NE(test::capture_row(text, 3).find("qwk2kyr"), std::string::npos);
  EXPECT_EQ(test::capture_row(text, 4).rfind("$ ", 0), 0u);
  const test::tmux_session::cursor_state c = t.cursor();
  EXPECT_EQ(c.row, 4);
  EXPECT_FALSE(c.alternate_screen);
}

}  // namespace
}  // namespace dov
