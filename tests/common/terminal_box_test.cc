// The error box on a real terminal: qwk2kyr without arguments inside tmux
// at 80 x 25, read back with capture-pane.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov {
namespace {

TEST(TerminalErrorBox, StandsOnRows10To14AndThePromptComesBackOnRow22) {
  if (!test::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  test::scratch_dir dir;
  test::tmux_options o;
  o.rows = 25;
  o.cwd = dir.path();
  o.env = {{"PS1", "$ "}, {"ENV", ""}};
  test::tmux_session t("/bin/sh", o);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("$ "));
  t.send_text("clear; '" + test::bin("qwk2kyr") + "'");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("[21]:"));
  ASSERT_TRUE(t.wait_for("\n$ "));
  const std::string text = t.capture();
  SCOPED_TRACE(text);

  const std::string nine(9, ' ');
  std::string top = nine + "\u2552", bottom = nine + "\u2558";
  for (int i = 0; i < 59; ++i) {
    top += "\u2550";
    bottom += "\u2550";
  }
  top += "\u2555";
  bottom += "\u255B";
  EXPECT_EQ(test::capture_row(text, 9).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(test::capture_row(text, 10).rfind(top, 0), 0u);
  EXPECT_EQ(test::capture_row(text, 11).rfind(nine + "\u2502      Sorry, it seems like something went wrong [21]:", 0),
            0u);
  EXPECT_NE(test::capture_row(text, 12).find("\u2502      Incorrect number of arguments at program start."),
            std::string::npos);
  EXPECT_NE(test::capture_row(text, 13).find("qwk2kyr"), std::string::npos);
  EXPECT_EQ(test::capture_row(text, 14).rfind(bottom, 0), 0u);
  EXPECT_EQ(test::capture_row(text, 15).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(test::capture_row(text, 22).rfind("$ ", 0), 0u);
  const test::tmux_session::cursor_state c = t.cursor();
  EXPECT_EQ(c.row, 22);
  EXPECT_FALSE(c.alternate_screen);
}

}  // namespace
}  // namespace dov
