// Kwil in a real terminal (tmux), started from a shell whose prompt is
// "$ ": the whole road from opening a file to saving it, the DOS command
// and the DOS shell and what the screen shows after them, the terminal
// and the prompt after the closing report.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/tmux.h"

namespace dov::test {
namespace {

struct kwil_shell {
  scratch_dir work;
  tmux_session tmux;

  explicit kwil_shell(int rows) : tmux("/bin/sh", options(rows, work)) {}
  static tmux_options options(int rows, const scratch_dir& dir) {
    tmux_options o;
    o.rows = rows;
    o.cwd = dir.path();
    o.env = {{"PS1", "$ "}, {"ENV", ""}, {"SHELL", "/bin/sh"}, {"COMSPEC", ""}};
    return o;
  }
  bool ready() { return tmux.started() && tmux.wait_for("$ ").has_value(); }
  void type(const std::string& line) {
    tmux.send_text(line);
    tmux.send_keys({"Enter"});
  }
  // The last row that begins with `text`, -1 when none does within the wait.
  int last_row_starting(const std::string& text, int rows) {
    for (int i = 0; i < 200; ++i) {
      const std::string capture = tmux.capture();
      for (int row = rows - 1; row >= 0; --row)
        if (capture_row(capture, row).rfind(text, 0) == 0) return row;
      usleep(50 * 1000);
    }
    return -1;
  }
  // Starts kwil on `file` (with DOV_ROWS when given) and waits for its window.
  bool open(const std::string& file, const std::string& rows = "") {
    type("stty -g > stty-before; clear; " + (rows.empty() ? "" : "DOV_ROWS=" + rows + " ") + bin("kwil") + " " +
         file + "; stty -g > stty-after");
    return tmux.wait_for("INSERT").has_value();
  }
};

// Open, type, mark with F7, cut with Del, paste twice with F9, Esc and Y:
// the saved bytes, the terminal as it was, the prompt on the line below
// the closing report. On 80x50 with DOV_ROWS=25 Kwil takes all 50 rows
// and gives 25 back at its end.
TEST(KwilInTmux, WholeRoad) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (const int terminal_rows : {25, 50}) {
    kwil_shell sh(terminal_rows);
    ASSERT_TRUE(sh.ready());
    write_text(sh.work / "REPLY.MSG", "");
    ASSERT_TRUE(sh.open("REPLY.MSG", terminal_rows == 50 ? "25" : "")) << sh.tmux.capture();
    const std::string opened = sh.tmux.capture();
    EXPECT_NE(capture_row(opened, 1).find("\"KWIL\" v 2.00  Kalvane Response EDitor"), std::string::npos) << opened;
    EXPECT_EQ(capture_row(opened, 3).rfind("╒═════╣ INSERT ╠", 0), 0u) << opened;
    EXPECT_EQ(capture_row(opened, terminal_rows - 2).rfind("╘═══", 0), 0u) << opened;
    EXPECT_EQ(capture_row(opened, terminal_rows - 1).rfind(" Esc End  F2 Restore", 0), 0u) << opened;

    sh.tmux.send_text("one two");
    sh.tmux.send_keys({"Enter", "Up", "F7", "End", "DC", "F9", "F9"});
    ASSERT_TRUE(sh.tmux.wait_for("one twoone two")) << sh.tmux.capture();
    sh.tmux.send_keys({"Escape"});
    ASSERT_TRUE(sh.tmux.wait_for("Save the changed text?")) << sh.tmux.capture();
    sh.tmux.send_keys({"y"});
    ASSERT_TRUE(sh.tmux.wait_for("Elapsed time was")) << sh.tmux.capture();
    // The closing report is left on the normal screen, where the shell
    // was, the editor's drawing gone with the alternate screen.
    const int prompt = sh.last_row_starting("$ ", terminal_rows);
    const std::string done = sh.tmux.capture();
    EXPECT_FALSE(sh.tmux.cursor().alternate_screen);
    EXPECT_EQ(prompt, 6) << done;
    EXPECT_EQ(capture_row(done, 5).rfind("Elapsed time was ", 0), 0u) << done;
    EXPECT_EQ(capture_row(done, 2).rfind("        Thanks for Using", 0), 0u) << done;
    EXPECT_EQ(done.find("INSERT"), std::string::npos) << done;
    for (int row = 7; row < terminal_rows; ++row)
      EXPECT_EQ(capture_row(done, row).find_first_not_of(' '), std::string::npos) << row << "\n" << done;
    EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "one twoone two\r\n");

    // Cooked mode as before, the cursor shown, the terminal's own colours.
    sh.type("echo done");
    ASSERT_TRUE(sh.tmux.wait_for("done"));
    EXPECT_EQ(read_text(sh.work / "stty-after"), read_text(sh.work / "stty-before"));
    EXPECT_TRUE(sh.tmux.cursor().visible);
    const std::string coloured = capture_row(sh.tmux.capture(true), prompt);
    const std::size_t at = coloured.find("$ echo done");
    ASSERT_NE(at, std::string::npos) << coloured;
    const std::string before = coloured.substr(0, at);
    EXPECT_TRUE(before.empty() || before == "\x1b[39m\x1b[49m") << coloured;
  }
}

// Alt-F3 with a command that changes the directory: it runs (its output
// stays in view under "Press Any Key"), a key brings the editor back with
// its screen, and the editor is still in its own directory.
TEST(KwilInTmux, DosCommandRunsAndTheEditorComesBack) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_shell sh(25);
  ASSERT_TRUE(sh.ready());
  write_text(sh.work / "REPLY.MSG", "hello\r\n");
  ASSERT_TRUE(sh.open("REPLY.MSG"));
  sh.tmux.send_keys({"M-F3"});
  ASSERT_TRUE(sh.tmux.wait_for("Command to run")) << sh.tmux.capture();
  sh.tmux.send_text("cd / && pwd > " + (sh.work / "somefile") + " && echo listed-here");
  sh.tmux.send_keys({"Enter"});
  const auto waiting = sh.tmux.wait_for("Press Any Key to Continue...");
  ASSERT_TRUE(waiting) << sh.tmux.capture();
  EXPECT_NE(waiting->find("Executing DOS Command: \"cd / && pwd"), std::string::npos) << *waiting;
  EXPECT_NE(waiting->find("listed-here"), std::string::npos) << *waiting;
  EXPECT_NE(waiting->find("»»---> Press Any Key"), std::string::npos) << *waiting;
  EXPECT_EQ(read_text(sh.work / "somefile"), "/\n");
  sh.tmux.send_keys({"x"});
  for (int i = 0; i < 100 && sh.tmux.capture().find("Press Any Key") != std::string::npos; ++i) usleep(50 * 1000);
  const std::string back = sh.tmux.capture();
  EXPECT_EQ(back.find("Press Any Key"), std::string::npos) << back;
  EXPECT_EQ(capture_row(back, 3).rfind("╒═════╣ INSERT ╠", 0), 0u) << back;
  EXPECT_EQ(capture_row(back, 4).rfind("│hello ", 0), 0u) << back;
  EXPECT_EQ(capture_row(back, 24).rfind(" Esc End", 0), 0u) << back;
  // The key only ended the wait; what is typed now lands in the text,
  // and the save goes to the editor's own directory.
  sh.tmux.send_text("!");
  ASSERT_TRUE(sh.tmux.wait_for("!hello"));
  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("Save the changed text?"));
  sh.tmux.send_keys({"y"});
  ASSERT_TRUE(sh.tmux.wait_for("Elapsed time was"));
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "!hello\r\n");
  EXPECT_FALSE(file_exists("/REPLY.MSG"));
}

// Alt-F10 as rxvt and the Linux console send it, Esc before F10's
// sequence, opens the about box: it is not Esc (which would end the
// editor) with the rest spilt as keys.
TEST(KwilInTmux, EscBeforeF10IsAltF10AndOpensTheAboutBox) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_shell sh(25);
  ASSERT_TRUE(sh.ready());
  write_text(sh.work / "REPLY.MSG", "hello\r\n");
  ASSERT_TRUE(sh.open("REPLY.MSG"));
  sh.tmux.send_bytes("\x1b\x1b[21~");
  const auto about = sh.tmux.wait_for("Released");
  ASSERT_TRUE(about) << sh.tmux.capture();
  EXPECT_TRUE(sh.tmux.cursor().alternate_screen);
  sh.tmux.send_keys({"x"});
  for (int i = 0; i < 100 && sh.tmux.capture().find("Released") != std::string::npos; ++i) usleep(50 * 1000);
  ASSERT_TRUE(sh.tmux.wait_for("│hello")) << sh.tmux.capture();
  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("Elapsed time was")) << sh.tmux.capture();
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "hello\r\n");
}

// Alt-F5: the shell shows the editor's two prompt lines, has PROMPT in
// its environment, and after "exit" the editor's screen is drawn again.
TEST(KwilInTmux, DosShellAndBack) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_shell sh(25);
  ASSERT_TRUE(sh.ready());
  write_text(sh.work / "REPLY.MSG", "hello\r\n");
  ASSERT_TRUE(sh.open("REPLY.MSG"));
  sh.tmux.send_keys({"M-F5"});
  const auto shell = sh.tmux.wait_for("Type \"EXIT\" to Resume");
  ASSERT_TRUE(shell) << sh.tmux.capture();
  // On the normal screen, where the shell was before the editor started.
  EXPECT_FALSE(sh.tmux.cursor().alternate_screen);
  EXPECT_EQ(capture_row(*shell, 0).rfind("[KWIL 2.00 Shell]", 0), 0u) << *shell;
  EXPECT_EQ(capture_row(*shell, 1).rfind("Type \"EXIT\" to Resume", 0), 0u) << *shell;
  EXPECT_EQ(sh.last_row_starting("$ ", 25), 2) << sh.tmux.capture();
  EXPECT_EQ(shell->find("INSERT"), std::string::npos) << *shell;
  sh.type("echo \"$PROMPT\" > prompt.txt; exit");
  ASSERT_TRUE(sh.tmux.wait_for("INSERT"));
  const std::string back = sh.tmux.capture();
  EXPECT_TRUE(sh.tmux.cursor().alternate_screen);
  EXPECT_EQ(capture_row(back, 4).rfind("│hello ", 0), 0u) << back;
  EXPECT_EQ(capture_row(back, 22).rfind("│ ", 0), 0u) << back;
  EXPECT_EQ(capture_row(back, 24).rfind(" Esc End", 0), 0u) << back;
  EXPECT_EQ(read_text(sh.work / "prompt.txt"), "[KWIL 2.00 Shell]$_Type \"EXIT\" to Resume$_$p$g\n");
  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("Elapsed time was")) << sh.tmux.capture();
  EXPECT_EQ(sh.last_row_starting("$ ", 25), 9) << sh.tmux.capture();
}

// A kill from outside (SIGTERM, SIGHUP) ends Kwil as the library's fatal
// end does: at 80x50 with DOV_ROWS=25 the closing report stands on the
// normal screen, the editor's drawing gone, the
// terminal's mode is as before, the status tells the signal; the reply
// is not written, the typed text is kept in REPLY.MSG.save and the
// report says so.
TEST(KwilInTmux, KillKeepsTheTextBesideTheReply) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (const int sig : {SIGTERM, SIGHUP}) {
    kwil_shell sh(50);
    ASSERT_TRUE(sh.ready());
    write_text(sh.work / "REPLY.MSG", "hello\r\n");
    sh.type("stty -g > stty-before; clear; DOV_ROWS=25 sh -c 'echo $$ > kwil.pid; exec " + bin("kwil") +
            " REPLY.MSG'; echo \"status $?\"; stty -g > stty-after");
    ASSERT_TRUE(sh.tmux.wait_for("INSERT")) << sh.tmux.capture();
    sh.tmux.send_text("typed");
    ASSERT_TRUE(sh.tmux.wait_for("typedhello"));
    const std::string pid = read_text(sh.work / "kwil.pid");
    ASSERT_FALSE(pid.empty());
    ASSERT_EQ(::kill(std::stoi(pid), sig), 0);
    const auto done = sh.tmux.wait_for("status " + std::to_string(128 + sig));
    ASSERT_TRUE(done) << sh.tmux.capture();
    EXPECT_EQ(capture_row(*done, 2).rfind("        Thanks for Using", 0), 0u) << *done;
    EXPECT_EQ(capture_row(*done, 5).rfind("Elapsed time was ", 0), 0u) << *done;
    EXPECT_EQ(capture_row(*done, 6).rfind("The text was not saved in REPLY.MSG; it is kept in REPLY.MSG.save", 0), 0u)
        << *done;
    EXPECT_EQ(done->find("INSERT"), std::string::npos) << *done;
    for (int i = 0; i < 100 && read_text(sh.work / "stty-after").empty(); ++i) usleep(50 * 1000);
    EXPECT_EQ(read_text(sh.work / "stty-after"), read_text(sh.work / "stty-before"));
    EXPECT_TRUE(sh.tmux.cursor().visible);
    EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "hello\r\n");
    EXPECT_EQ(read_text(sh.work / "REPLY.MSG.save"), "typedhello\r\n");
  }
}

// Ctrl-C asks the save question as Esc does: Y saves; a second Ctrl-C
// there leaves without saving; with nothing changed it ends at once.
// Either way the run ends with status 0 and nothing is kept aside.
TEST(KwilInTmux, CtrlCAsksTheSaveQuestion) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  struct {
    const char* name;
    std::string typed;
    std::vector<std::string> answer;
    std::string saved;
  } cases[] = {
      {"Y saves", "typed", {"y"}, "typedhello\r\n"},
      {"Ctrl-C again leaves", "typed", {"C-c"}, "hello\r\n"},
      {"unchanged ends at once", "", {}, "hello\r\n"},
  };
  for (const auto& c : cases) {
    kwil_shell sh(25);
    ASSERT_TRUE(sh.ready());
    write_text(sh.work / "REPLY.MSG", "hello\r\n");
    sh.type("clear; " + bin("kwil") + " REPLY.MSG; echo \"status $?\"");
    ASSERT_TRUE(sh.tmux.wait_for("INSERT")) << c.name;
    if (!c.typed.empty()) {
      sh.tmux.send_text(c.typed);
      ASSERT_TRUE(sh.tmux.wait_for(c.typed + "hello")) << c.name;
    }
    sh.tmux.send_keys({"C-c"});
    if (!c.answer.empty()) {
      ASSERT_TRUE(sh.tmux.wait_for("Save the changed text?")) << c.name << "\n" << sh.tmux.capture();
      sh.tmux.send_keys(c.answer);
    }
    ASSERT_TRUE(sh.tmux.wait_for("status 0")) << c.name << "\n" << sh.tmux.capture();
    EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), c.saved) << c.name;
    EXPECT_FALSE(file_exists(sh.work / "REPLY.MSG.save")) << c.name;
  }
}

// Ctrl-S saves and editing goes on; Alt-Backspace takes back the last
// word typed; Shift-Left marks as F7 and Left do; Ctrl-Z gives the
// terminal to the shell and fg draws the editor again, as it was.
TEST(KwilInTmux, SaveUndoMarkAndSuspendKeys) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  kwil_shell sh(25);
  ASSERT_TRUE(sh.ready());
  write_text(sh.work / "REPLY.MSG", "hello\r\n");
  sh.type("clear; " + bin("kwil") + " REPLY.MSG");
  ASSERT_TRUE(sh.tmux.wait_for("INSERT"));
  sh.tmux.send_text("one ");
  sh.tmux.send_keys({"C-s"});
  for (int i = 0; i < 100 && read_text(sh.work / "REPLY.MSG") != "one hello\r\n"; ++i) usleep(50 * 1000);
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "one hello\r\n");

  sh.tmux.send_text("two three ");
  ASSERT_TRUE(sh.tmux.wait_for("│one two three hello"));
  sh.tmux.send_keys({"M-BSpace"});
  ASSERT_TRUE(sh.tmux.wait_for("│one two hello")) << sh.tmux.capture();
  sh.tmux.send_keys({"S-Left", "S-Left"});
  ASSERT_TRUE(sh.tmux.wait_for("╡  Mark  ╞")) << sh.tmux.capture();
  sh.tmux.send_keys({"DC"});
  ASSERT_TRUE(sh.tmux.wait_for("│one twhello")) << sh.tmux.capture();

  sh.tmux.send_keys({"C-z"});
  ASSERT_TRUE(sh.tmux.wait_for("Stopped")) << sh.tmux.capture();
  EXPECT_TRUE(sh.tmux.cursor().visible);
  sh.type("clear; fg");
  const auto back = sh.tmux.wait_for("INSERT");
  ASSERT_TRUE(back) << sh.tmux.capture();
  EXPECT_EQ(capture_row(*back, 4).rfind("│one twhello ", 0), 0u) << *back;
  EXPECT_EQ(capture_row(*back, 24).rfind(" Esc End", 0), 0u) << *back;

  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("Save the changed text?"));
  sh.tmux.send_keys({"n"});
  // (The shell went on with its line when the job stopped.)
  ASSERT_TRUE(sh.tmux.wait_for("Elapsed time was")) << sh.tmux.capture();
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "one hello\r\n");  // as Ctrl-S left it
}

// Short and narrow terminals. At 80x22 the title box is out of sight and
// the window whole; at 80x20 the window gives up two rows as well, its
// frame on the first row; a resize fits it again. At 60x20 one line says what is needed; a
// resize to 80x20 brings the editor, and Esc on that line leaves, the
// typed text kept aside.
TEST(KwilInTmux, FitsShortTerminalsAndWaitsOnSmallOnes) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (const int rows : {22, 20}) {
    kwil_shell sh(rows);
    ASSERT_TRUE(sh.ready());
    write_text(sh.work / "REPLY.MSG", "hello\r\n");
    sh.type("clear; " + bin("kwil") + " REPLY.MSG");
    const auto shown = sh.tmux.wait_for("INSERT");
    ASSERT_TRUE(shown) << rows;
    EXPECT_EQ(capture_row(*shown, 0).rfind("╒═════╣ INSERT ╠", 0), 0u) << *shown;
    EXPECT_EQ(capture_row(*shown, 1).rfind("│hello ", 0), 0u) << *shown;
    EXPECT_EQ(capture_row(*shown, rows - 2).rfind("╘═══", 0), 0u) << *shown;
    EXPECT_EQ(capture_row(*shown, rows - 1).rfind(" Esc End", 0), 0u) << *shown;
  }

  {
    // A resize while editing fits the window again, both ways.
    kwil_shell sh(25);
    ASSERT_TRUE(sh.ready());
    write_text(sh.work / "REPLY.MSG", "hello\r\n");
    sh.type("clear; " + bin("kwil") + " REPLY.MSG");
    ASSERT_TRUE(sh.tmux.wait_for("INSERT"));
    sh.tmux.tmux({"resize-window", "-x", "80", "-y", "21"});
    for (int i = 0; i < 100 && capture_row(sh.tmux.capture(), 0).rfind("╒═════╣ INSERT", 0) != 0; ++i) usleep(50 * 1000);
    std::string shown = sh.tmux.capture();
    EXPECT_EQ(capture_row(shown, 0).rfind("╒═════╣ INSERT ╠", 0), 0u) << shown;
    EXPECT_EQ(capture_row(shown, 1).rfind("│hello ", 0), 0u) << shown;
    sh.tmux.tmux({"resize-window", "-x", "80", "-y", "25"});
    ASSERT_TRUE(sh.tmux.wait_for("Kalvane Response EDitor")) << sh.tmux.capture();
    for (int i = 0; i < 100 && capture_row(sh.tmux.capture(), 3).rfind("╒═════╣ INSERT", 0) != 0; ++i) usleep(50 * 1000);
    shown = sh.tmux.capture();
    EXPECT_EQ(capture_row(shown, 3).rfind("╒═════╣ INSERT ╠", 0), 0u) << shown;
    EXPECT_EQ(capture_row(shown, 23).rfind("╘═══", 0), 0u) << shown;
  }

  kwil_shell sh(20);
  ASSERT_TRUE(sh.ready());
  sh.tmux.tmux({"resize-window", "-x", "60", "-y", "20"});
  write_text(sh.work / "REPLY.MSG", "hello\r\n");
  sh.type("clear; " + bin("kwil") + " REPLY.MSG; echo \"status $?\"");
  ASSERT_TRUE(sh.tmux.wait_for("Kwil needs 80x20, the terminal is 60x20")) << sh.tmux.capture();
  sh.tmux.tmux({"resize-window", "-x", "80", "-y", "20"});
  ASSERT_TRUE(sh.tmux.wait_for("INSERT")) << sh.tmux.capture();
  sh.tmux.send_text("typed");
  ASSERT_TRUE(sh.tmux.wait_for("│typedhello"));
  sh.tmux.tmux({"resize-window", "-x", "70", "-y", "24"});
  ASSERT_TRUE(sh.tmux.wait_for("Kwil needs 80x20, the terminal is 70x24")) << sh.tmux.capture();
  sh.tmux.send_keys({"Escape"});
  ASSERT_TRUE(sh.tmux.wait_for("status 0")) << sh.tmux.capture();
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG"), "hello\r\n");
  EXPECT_EQ(read_text(sh.work / "REPLY.MSG.save"), "typedhello\r\n");
}

}  // namespace
}  // namespace dov::test
