// The screen and keyboard of a built program: through DOV_VIDEO and
// DOV_KEYS, across exec and child programs, and in a real terminal (tmux).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov::test {
namespace {

std::string draw_cells() { return std::string(DOV_TESTS_DIR) + "/draw_cells"; }

const std::string frame_text = "\xC9\xCD Hello \x01 \xCD\xBB";
const std::string frame_glyphs = "\u2554\u2550 Hello \u263A \u2550\u2557";

struct drawn {
  run_result result;
  std::optional<video_image> screen;
};

drawn run_draw(const std::string& mode, std::map<std::string, std::string> env, const scratch_dir& dir) {
  env["DOV_VIDEO"] = dir / "screen";
  run_options o;
  o.cwd = dir.path();
  if (!mode.empty()) o.args = {mode};
  o.env = env;
  drawn d;
  d.result = run(draw_cells(), o);
  d.screen = read_video_file(dir / "screen");
  return d;
}

TEST(ScreenFile, HoldsCellsAttributesCursorAndRows) {
  struct {
    const char* rows_variable;
    int rows;
  } cases[] = {{"50", 50}, {"25", 25}, {"66", 66}, {"24", 25}, {"67", 25}, {"40x", 25}, {"", 25}};
  for (const auto& c : cases) {
    scratch_dir dir;
    const drawn d = run_draw("", {{"DOV_ROWS", c.rows_variable}}, dir);
    ASSERT_EQ(d.result.status, 0) << c.rows_variable;
    ASSERT_TRUE(d.screen) << c.rows_variable;
    EXPECT_EQ(d.screen->rows, c.rows) << c.rows_variable;
    EXPECT_EQ(d.screen->row_text(10).substr(30, frame_text.size()), frame_text);
    EXPECT_EQ(d.screen->at(10, 30).attr, 0x1E);
    EXPECT_EQ(d.screen->at(10, 32).attr, 0x8C);
    EXPECT_EQ(d.screen->cursor_row, 22);
    EXPECT_EQ(d.screen->cursor_col, 0);
    EXPECT_TRUE(d.screen->cursor_visible);
    EXPECT_EQ(d.result.out, "");  // no terminal: nothing written
  }
}

TEST(ScreenFile, OnePutAfterLongWorkIsShownAtOnce) {
  // A progress display puts one cell per step; a step of long work must
  // not hide it until more cells follow.
  scratch_dir dir;
  const drawn d = run_draw("pause", {}, dir);
  ASSERT_TRUE(d.screen);
  EXPECT_EQ(d.screen->row_text(7).substr(0, 8), "AB shown");
}

TEST(ScreenFile, LoadedAtStartAndNothingDrawnWithoutIt) {
  scratch_dir dir;
  video_image before;
  before.rows = 25;
  before.cells.assign(25 * 80, screen::cell{'.', 0x17});
  before.cursor_row = 4;
  write_video_file(dir / "screen", before);
  const drawn d = run_draw("second", {}, dir);
  ASSERT_TRUE(d.screen);
  EXPECT_EQ(d.screen->row_text(5).substr(28, 10), "..second..");
  EXPECT_EQ(d.screen->at(20, 0).attr, 0x17);
  EXPECT_EQ(d.screen->cursor_row, 4);

  run_options quiet;
  quiet.cwd = dir.path();
  const run_result r = run(draw_cells(), quiet);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

// A wait is for looking at the screen: with nothing drawn anywhere it
// returns at once, whatever a tick lasts.
TEST(ScreenFile, TimedWaitsReturnAtOnceWithoutAScreen) {
  scratch_dir dir;
  run_options o;
  o.cwd = dir.path();
  o.args = {"ticks"};
  o.env["DOV_TICK_MS"] = "10000";  // 54 ticks: nine minutes
  o.timeout_seconds = 20;
  EXPECT_EQ(run(draw_cells(), o).status, 0);
  o.env["DOV_TICK_MS"] = "10";
  o.env["DOV_VIDEO"] = dir / "screen";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(draw_cells(), o).status, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "with a screen it waits";
}

TEST(KeyScriptRun, KeysComeFromTheScriptAndRunningOutEndsWith124) {
  scratch_dir dir;
  write_text(dir / "keys", "# one key\n\"x\"\n");
  drawn d = run_draw("wait", {{"DOV_KEYS", dir / "keys"}}, dir);
  EXPECT_EQ(d.result.status, 0);
  ASSERT_TRUE(d.screen);
  EXPECT_EQ(d.screen->row_text(12).substr(30, 3), "K x");

  write_text(dir / "keys", "mouse:L:1:1 mouse:-:1:1   # mouse events only: read_key skips them\n");
  d = run_draw("wait", {{"DOV_KEYS", dir / "keys"}}, dir);
  EXPECT_EQ(d.result.status, 124);
  EXPECT_EQ(d.result.err, "key script exhausted\n");
  ASSERT_TRUE(d.screen);  // the screen as it stood is saved
  EXPECT_EQ(d.screen->row_text(10).substr(30, frame_text.size()), frame_text);

  write_text(dir / "keys", "Enter\nF13\n");
  d = run_draw("wait", {{"DOV_KEYS", dir / "keys"}}, dir);
  EXPECT_EQ(d.result.status, 2);
  EXPECT_NE(d.result.err.find("line 2"), std::string::npos) << d.result.err;

  // No script and no terminal: the keyboard's end ends the program too.
  d = run_draw("wait", {}, dir);
  EXPECT_EQ(d.result.status, 124);
}

TEST(ScreenHandoff, CellsSurviveExecAndComeBackFromAChild) {
  scratch_dir dir;
  drawn d = run_draw("exec", {}, dir);
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  ASSERT_TRUE(d.screen);
  EXPECT_EQ(d.screen->row_text(5).substr(30, 6), "second");
  EXPECT_EQ(d.screen->row_text(10).substr(30, frame_text.size()), frame_text);
  EXPECT_EQ(d.screen->cursor_row, 22);

  d = run_draw("child", {}, dir);
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  ASSERT_TRUE(d.screen);
  EXPECT_EQ(d.screen->row_text(5).substr(30, 6), "second");
  EXPECT_EQ(d.screen->row_text(6).substr(30, 4), "back");
  EXPECT_EQ(d.screen->row_text(10).substr(30, frame_text.size()), frame_text);
}

TEST(ShowScreen, PrintsGlyphsPlainOrInColour) {
  scratch_dir dir;
  const drawn d = run_draw("", {{"DOV_ROWS", "30"}}, dir);
  ASSERT_TRUE(d.screen);
  run_options o;
  o.args = {dir / "screen"};
  const run_result plain = run(bin("showscreen"), o);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(capture_row(plain.out, 10).substr(30, frame_glyphs.size()), frame_glyphs);
  EXPECT_EQ(capture_row(plain.out, 1), "rows=30" + std::string(73, ' '));
  EXPECT_EQ(capture_row(plain.out, 30), "");  // 30 lines, then the end
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);

  write_text(dir / "junk", "DOVVIDEO and then too little");
  o.args = {dir / "junk"};
  EXPECT_EQ(run(bin("showscreen"), o).status, 1);
  // Output that cannot be written is a failure, not a silent success.
  o.args = {"-c", "exec \"$0\" \"$1\" >/dev/full", bin("showscreen"), dir / "screen"};
  EXPECT_EQ(run("/bin/sh", o).status, 3);

  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  tmux_session t(bin("showscreen") + " " + dir / "screen", tmux_options{.rows = 32});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_exit());
  const std::string coloured = t.capture(true);
  EXPECT_NE(coloured.find("\x1b[93m\x1b[44m\u2554"), std::string::npos) << coloured;
}

// A shell in tmux whose prompt is "$ ".
tmux_options shell_at(int rows) {
  tmux_options o;
  o.rows = rows;
  o.env = {{"PS1", "$ "}, {"ENV", ""}};
  return o;
}

// The drawing is on the alternate screen while the program runs; as it
// ends the normal screen comes back with the shell's earlier output, the
// prompt below it, in the terminal's own colours.
// Polls until the normal screen is back with the prompt at the start of
// row 0, where the program started after "clear" (row 1 after a signal,
// when the shell starts a line of its own).
bool prompt_back_on_top(tmux_session& t) {
  for (int i = 0; i < 200; ++i) {
    const std::string text = t.capture();
    if ((capture_row(text, 0).rfind("$ ", 0) == 0 || capture_row(text, 1).rfind("$ ", 0) == 0) &&
        !t.cursor().alternate_screen)
      return true;
    usleep(50 * 1000);
  }
  return false;
}

TEST(RealTerminal, ScreenShowsOnTheAlternateScreenAndTheShellsTextComesBack) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  tmux_session t("/bin/sh", shell_at(25));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("$ "));
  t.send_text("clear; echo earlier-output; " + draw_cells() + " wait");
  t.send_keys({"Enter"});
  const auto screen = t.wait_for("rows=25");
  ASSERT_TRUE(screen);
  EXPECT_EQ(capture_row(*screen, 0), "01234567890123456789012345678901234567890123456789012345678901234567890123456789");
  EXPECT_EQ(capture_row(*screen, 10).substr(30), frame_glyphs + std::string(80 - 30 - frame_text.size(), ' '));
  EXPECT_EQ(screen->find("earlier-output"), std::string::npos) << *screen;
  tmux_session::cursor_state c = t.cursor();
  EXPECT_TRUE(c.alternate_screen);
  EXPECT_EQ(c.row, 22);
  const std::string coloured = t.capture(true);
  const std::string row10 = capture_row(coloured, 10);
  EXPECT_NE(row10.find("\x1b[93m\x1b[44m\u2554"), std::string::npos) << row10;  // 0x1E
  EXPECT_NE(row10.find("\x1b[97m\x1b[41m\u2550"), std::string::npos) << row10;  // 0x4F
  EXPECT_NE(row10.find("5m"), std::string::npos) << row10;                     // 0x8C blinks

  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for("\n$ "));
  const std::string text = t.capture();
  EXPECT_EQ(capture_row(text, 0).rfind("earlier-output", 0), 0u) << text;
  EXPECT_EQ(capture_row(text, 1).substr(0, 2), "$ ") << text;
  EXPECT_EQ(text.find("Hello"), std::string::npos) << text;
  c = t.cursor();
  EXPECT_EQ(c.row, 1);
  EXPECT_EQ(c.column, 2);
  EXPECT_TRUE(c.visible);
  EXPECT_FALSE(c.alternate_screen);
  const std::string row1 = capture_row(t.capture(true), 1);
  const std::size_t prompt = row1.find("$ ");
  ASSERT_NE(prompt, std::string::npos);
  const std::string before_prompt = row1.substr(0, prompt);
  EXPECT_TRUE(before_prompt.empty() || before_prompt.find("39m") != std::string::npos ||
              before_prompt.find("[0m") != std::string::npos || before_prompt.find("[m") != std::string::npos)
      << before_prompt;
}

TEST(RealTerminal, SmallAndTallTerminals) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  struct {
    int columns, rows;
    const char* shown_text;  // on the part of the screen the terminal shows
    int hidden_rows;         // screen rows above the terminal's top
  } cases[] = {{60, 20, "Hello", 5}, {100, 70, "rows=66", 0}, {80, 24, "Hello", 1}};
  const std::string digits = "01234567890123456789012345678901234567890123456789012345678901234567890123456789";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    tmux_options o = shell_at(c.rows);
    o.columns = c.columns;
    tmux_session t("/bin/sh", o);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("$ "));
    t.send_text("clear; " + draw_cells() + " wait");
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for(c.shown_text)) << t.capture();
    const std::string text = t.capture();
    // The bottom rows of the screen, never more than 80 columns of them.
    const std::size_t shown = std::min(c.columns, 80);
    const int frame_row = 10 - c.hidden_rows;
    EXPECT_EQ(capture_row(text, frame_row).substr(30, 6), frame_glyphs.substr(0, 6)) << text;
    if (c.hidden_rows == 0) {
      EXPECT_EQ(capture_row(text, 0).substr(0, shown), digits.substr(0, shown));
      EXPECT_EQ(capture_row(text, 0).find_first_not_of(' ', shown), std::string::npos);
    }
    t.send_keys({"x"});
    ASSERT_TRUE(prompt_back_on_top(t)) << t.capture();
    EXPECT_EQ(capture_row(t.capture(), 0).substr(0, 2), "$ ") << t.capture();
  }
}


TEST(RealTerminal, KeysAreReadRawAndTheModeIsRestoredOnEveryWayOut) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  struct {
    const char* name;
    std::string bytes;   // sent to the program
    std::string shown;   // row 12 from column 30, in the saved screen
    int status;
  } cases[] = {
      {"lone Esc", "\x1b", "K \x1b", 0},            // Esc once nothing follows it
      {"F5", "\x1b[15~", "K -", 0},                 // an extended key from its sequence
      {"Alt-F10 as Esc and F10", "\x1b\x1b[21~", "K -", 0},
      {"typed UTF-8", "\xc3\xa9", "K \x82", 0},      // a character in code page 437
      {"Ctrl-C", "\x03", "", 130},                  // ends as SIGINT does
      {"abort", "!", "", 134},                       // SIGABRT, as an uncaught exception ends
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    tmux_session t("/bin/sh", shell_at(25));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("$ "));
    t.send_text("ulimit -c 0; a=$(stty -g); clear; DOV_VIDEO=" + dir / "screen" + " " + draw_cells() + " wait");
    t.send_keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Hello")) << c.name;
    t.send_bytes(c.bytes);
    ASSERT_TRUE(prompt_back_on_top(t)) << c.name << "\n" << t.capture();
    if (!c.shown.empty()) {
      const auto saved = read_video_file(dir / "screen");
      ASSERT_TRUE(saved) << c.name;
      EXPECT_EQ(saved->row_text(12).substr(30, c.shown.size()), c.shown) << c.name;
    }
    EXPECT_TRUE(t.cursor().visible) << c.name;
    // Asked only now: typed earlier, the line would have gone to the program.
    t.send_text("s=$?; [ \"$a\" = \"$(stty -g)\" ] && echo mode-kept-$s");
    t.send_keys({"Enter"});
    EXPECT_TRUE(t.wait_for("mode-kept-" + std::to_string(c.status))) << c.name << "\n" << t.capture();
  }
}

TEST(RealTerminal, ProgramLoadedInPlaceDrawsOnlyWhatChanged) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  tmux_session t("/bin/sh", shell_at(30));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("$ "));
  t.send_text("clear; echo earlier-output; " + draw_cells() + " exec hide");
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for("second"));
  // The cursor the starter showed before the exec is hidden by the second program.
  EXPECT_FALSE(t.cursor().visible);
  EXPECT_TRUE(t.cursor().alternate_screen);
  const std::string text = t.capture();
  EXPECT_EQ(capture_row(text, 1).substr(0, 7), "rows=30");  // the terminal's height
  // MARK went to the terminal behind video memory's back: a full repaint
  // by the second program would have wiped it.
  EXPECT_EQ(capture_row(text, 3).substr(30, 4), "MARK");
  EXPECT_EQ(capture_row(text, 5).substr(30, 6), "second");
  EXPECT_EQ(capture_row(text, 10).substr(30, frame_glyphs.size() + 4), frame_glyphs + "    ");
  // The second program, the last of the two, gives the normal screen back.
  t.send_keys({"x"});
  ASSERT_TRUE(t.wait_for("\n$ "));
  EXPECT_EQ(capture_row(t.capture(), 0).rfind("earlier-output", 0), 0u) << t.capture();
  EXPECT_EQ(capture_row(t.capture(), 1).substr(0, 2), "$ ");
  EXPECT_FALSE(t.cursor().alternate_screen);
}

TEST(RealTerminal, ScreenComesBackAfterAChild) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  tmux_session t("/bin/sh", shell_at(25));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("$ "));
  t.send_text("clear; " + draw_cells() + " child wait");
  t.send_keys({"Enter"});
  const auto text = t.wait_for("back");
  ASSERT_TRUE(text);
  EXPECT_EQ(capture_row(*text, 5).substr(30, 6), "second");
  EXPECT_EQ(capture_row(*text, 6).substr(30, 4), "back");
  EXPECT_EQ(capture_row(*text, 10).substr(30, frame_glyphs.size()), frame_glyphs);
  // The child left the alternate screen to its starter.
  EXPECT_TRUE(t.cursor().alternate_screen);
  t.send_keys({"x"});
  EXPECT_TRUE(prompt_back_on_top(t)) << t.capture();
}

}  // namespace
}  // namespace dov::test
