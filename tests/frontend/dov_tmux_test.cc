// Dov in a real terminal (tmux), run from a shell whose prompt is "$ ": a
// terminal shorter than the screen, the ways out and what the shell shows
// after them, the mouse, keys typed while Dov starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov::test {
namespace {

// A shell in tmux in a scratch directory that holds a MESSAGES.DAT.
struct dov_shell {
  scratch_dir work;
  tmux_session tmux;

  explicit dov_shell(int rows) : tmux("/bin/sh", options(rows, work)) {
    write_text(work / "MESSAGES.DAT", "m");
  }
  static tmux_options options(int rows, const scratch_dir& dir) {
    tmux_options o;
    o.rows = rows;
    o.cwd = dir.path();
    o.env = {{"PS1", "$ "}, {"ENV", ""}};
    return o;
  }
  bool ready() { return tmux.started() && tmux.wait_for("$ ").has_value(); }
  // Types a command line and Enter.
  void type(const std::string& line) {
    tmux.send_text(line);
    tmux.send_keys({"Enter"});
  }
  // The row (from the top) of the first line that begins with `text`, -1
  // when none does within the wait.
  int row_starting(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      const std::string capture = tmux.capture();
      for (int row = 0; !capture_row(capture, row).empty() || row < 30; ++row) {
        if (capture_row(capture, row).rfind(text, 0) == 0) return row;
        if (row > 80) break;
      }
      usleep(50 * 1000);
    }
    return -1;
  }
};

const std::string menu_prompt = "Select Conversion Type (Esc = Quit)";
const std::string picker_prompt = "Select Source File/Dir (Esc = Quit)";

// A 24-row terminal shows the bottom 24 rows of the 25-row screen: the
// status row and its prompts are on the terminal's last row.
TEST(DovInTmux, StatusRowVisibleOn80x24) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(24);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov"));
  const auto screen = sh.tmux.wait_for(menu_prompt);
  ASSERT_TRUE(screen);
  EXPECT_NE(capture_row(*screen, 23).find(menu_prompt), std::string::npos) << *screen;
  EXPECT_NE(capture_row(*screen, 0).find("Kalvane Conversion System  v 1.00"), std::string::npos)
      << "the title box's top line is the row left out";
  // Grown to 30 rows, the terminal is repainted: the 25 rows from its top.
  sh.tmux.tmux({"resize-window", "-y", "30"});
  std::string grown;
  for (int i = 0; i < 100 && capture_row(grown, 24).find(menu_prompt) == std::string::npos; ++i) {
    usleep(50 * 1000);
    grown = sh.tmux.capture();
  }
  EXPECT_NE(capture_row(grown, 24).find(menu_prompt), std::string::npos) << grown;
  EXPECT_NE(capture_row(grown, 1).find("Kalvane Conversion System  v 1.00"), std::string::npos) << grown;
  sh.tmux.send_keys({"Escape"});
  // The normal screen comes back, the prompt where Dov was started.
  EXPECT_EQ(sh.row_starting("$ "), 0) << sh.tmux.capture();
  EXPECT_FALSE(sh.tmux.cursor().alternate_screen);
}

// Standard output sent to a file: no dialogs read blind, one line saying
// why, status 2.
TEST(DovInTmux, OutputToAFileStopsBeforeTheDialogs) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov") + " > out.txt; echo status-$?");
  const auto text = sh.tmux.wait_for("status-2");
  ASSERT_TRUE(text) << sh.tmux.capture();
  EXPECT_NE(capture_row(*text, 1).find("/c"), std::string::npos) << *text;
  EXPECT_EQ(read_text(sh.work / "out.txt"), "");
}

// Ctrl-C in the picker: the normal screen comes back with the shell's
// earlier output, the prompt below it.
TEST(DovInTmux, CtrlCInThePickerGivesTheShellItsScreenBack) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; echo earlier-output; " + bin("dov"));
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt));
  EXPECT_TRUE(sh.tmux.cursor().alternate_screen);
  sh.tmux.send_keys({"3", "Enter"});
  ASSERT_TRUE(sh.tmux.wait_for(picker_prompt));
  sh.tmux.send_keys({"C-c"});
  const int prompt = sh.row_starting("$ ");
  const std::string text = sh.tmux.capture();
  EXPECT_EQ(capture_row(text, 0).rfind("earlier-output", 0), 0u) << text;
  EXPECT_TRUE(prompt == 1 || prompt == 2) << text;
  EXPECT_EQ(text.find(picker_prompt), std::string::npos) << text;
  EXPECT_FALSE(sh.tmux.cursor().alternate_screen);
  EXPECT_TRUE(sh.tmux.cursor().visible);
  sh.type("echo status-$?");
  EXPECT_TRUE(sh.tmux.wait_for("status-130"));
}

// With no keyboard the message comes on the normal screen, on a line of
// its own, the prompt after it.
TEST(DovInTmux, EndOfKeyboardInputIsReportedOnTheNormalScreen) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov") + " < /dev/null; echo status-$?");
  ASSERT_TRUE(sh.tmux.wait_for("status-124")) << sh.tmux.capture();
  const std::string text = sh.tmux.capture();
  EXPECT_EQ(capture_row(text, 0).rfind("keyboard input ended", 0), 0u) << text;
  EXPECT_EQ(capture_row(text, 0).find_first_not_of(' ', 20), std::string::npos) << "nothing else on its line";
  EXPECT_EQ(capture_row(text, 1).rfind("status-124", 0), 0u) << text;
}

// The mouse on a 24-row terminal: rows count from the terminal's top, one
// below the screen's. Two clicks on conversion 3 (screen row 18) choose it.
TEST(DovInTmux, MouseClicksChooseConversion3) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(24);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov"));
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt));
  EXPECT_EQ(sh.tmux.tmux({"display-message", "-p", "#{mouse_sgr_flag}"}), "1\n") << "mouse on while the list waits";
  const std::string press = "\x1b[<0;31;18M", release = "\x1b[<0;31;18m";
  sh.tmux.send_bytes(press + release);
  sh.tmux.send_bytes(press + release);
  ASSERT_TRUE(sh.tmux.wait_for(picker_prompt)) << sh.tmux.capture();
  EXPECT_TRUE(sh.tmux.wait_for("MESSAGES.DAT"));
  sh.tmux.send_keys({"Escape"});
  ASSERT_EQ(sh.row_starting("$ "), 0) << sh.tmux.capture();
  EXPECT_EQ(sh.tmux.tmux({"display-message", "-p", "#{mouse_any_flag}#{mouse_sgr_flag}"}), "00\n")
      << "mouse reports off at the end";
}

// "3" and Enter typed in the same breath as the command reach the menu:
// raw mode is entered without throwing them away, and the Enter the shell's
// mode turned into LF is Enter again. (Conversion 0, where the bar would
// stay without the "3", ends at once: its converter is not there.)
TEST(DovInTmux, KeysTypedDuringStartUpAreKept) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  sh.tmux.send_bytes("clear; " + bin("dov") + "\r3\r");
  EXPECT_TRUE(sh.tmux.wait_for(picker_prompt)) << sh.tmux.capture();
  sh.tmux.send_keys({"Escape"});
  EXPECT_EQ(sh.row_starting("$ "), 0) << sh.tmux.capture();
}

// A click that ends Dov (conversion 3 chosen by the mouse, its converter
// missing: code 20): the release of that click, sent by the terminal
// before it took the mouse off, is read and dropped, so nothing of it
// lands at the shell's prompt. (A byte injected after Dov has ended would
// reach the shell, though no terminal sends one then: press and release
// go in together.) The box's lines stay on the normal screen.
TEST(DovInTmux, NothingOfAClickThatEndsDovReachesTheShell) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  const std::string alone = sh.work / "alone";
  ASSERT_EQ(::mkdir(alone.c_str(), 0755), 0);
  const std::string dov = alone + "/dov";
  write_bytes(dov, *read_bytes(bin("dov")));
  ASSERT_EQ(::chmod(dov.c_str(), 0755), 0);
  sh.type("clear; " + dov + "; echo status-$?");
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt));
  // The menu stands on screen rows 14 to 21; conversion 3 on row 18.
  const std::string press = "\x1b[<0;31;19M", release = "\x1b[<0;31;19m";
  sh.tmux.send_bytes(press + release);
  sh.tmux.send_bytes(press + release);
  const auto text = sh.tmux.wait_for("status-20");
  ASSERT_TRUE(text) << sh.tmux.capture();
  const int prompt = sh.row_starting("status-20") + 1;
  EXPECT_EQ(capture_row(*text, 0).rfind("Sorry, it seems like something went wrong [20]:", 0), 0u) << *text;
  EXPECT_NE(capture_row(*text, 1).find("Cannot find, open, or execute"), std::string::npos) << *text;
  const std::string line = capture_row(sh.tmux.capture(), prompt);
  EXPECT_EQ(line.find_first_not_of(' ', 2), std::string::npos) << sh.tmux.capture();
  EXPECT_EQ(sh.tmux.tmux({"display-message", "-p", "#{mouse_any_flag}#{mouse_sgr_flag}"}), "00\n");
}

// Ctrl-Z on the menu gives the terminal to the shell; fg draws the menu
// again and it goes on taking keys.
TEST(DovInTmux, CtrlZSuspendsTheDialogsAndFgRedrawsThem) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(25);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov"));
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt));
  sh.tmux.send_keys({"C-z"});
  ASSERT_TRUE(sh.tmux.wait_for("Stopped")) << sh.tmux.capture();
  sh.type("clear; fg");
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt)) << sh.tmux.capture();
  sh.tmux.send_keys({"3", "Enter"});
  ASSERT_TRUE(sh.tmux.wait_for(picker_prompt)) << sh.tmux.capture();
}

// Below 20 rows or 80 columns the dialogs are not drawn: one line says
// what they need; a resize brings them, Esc on the line quits with 0.
TEST(DovInTmux, TooSmallATerminalWaitsForAResize) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  dov_shell sh(19);
  ASSERT_TRUE(sh.ready());
  sh.type("clear; " + bin("dov") + "; echo status-$?");
  ASSERT_TRUE(sh.tmux.wait_for("Dov needs 80x20, the terminal is 80x19")) << sh.tmux.capture();
  EXPECT_EQ(sh.tmux.capture().find(menu_prompt), std::string::npos);
  sh.tmux.tmux({"resize-window", "-x", "80", "-y", "20"});
  ASSERT_TRUE(sh.tmux.wait_for(menu_prompt)) << sh.tmux.capture();
  sh.tmux.tmux({"resize-window", "-x", "60", "-y", "20"});
  ASSERT_TRUE(sh.tmux.wait_for("Dov needs 80x20, the terminal is 60x20")) << sh.tmux.capture();
  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("status-0")) << sh.tmux.capture();
}

}  // namespace
}  // namespace dov::test
