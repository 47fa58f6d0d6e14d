// Kwil's screen without a terminal: start-up and the closing report as
// they stand in the DOV_VIDEO file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/video_file.h"
#include "tests/support/e2e.h"

namespace dov::test {
namespace {

struct kwil_run {
  scratch_dir work;
  run_result result;
  std::optional<video_image> screen;

  void start(const std::string& keys, const std::map<std::string, std::string>& env = {}) {
    write_text(work / "keys", keys);
    run_options o;
    o.cwd = work.path();
    o.args = {"REPLY.MSG"};
    o.env = env;
    o.env["DOV_KEYS"] = work / "keys";
    o.env["DOV_VIDEO"] = work / "screen";
    if (!o.env.count("DOV_ROWS")) o.env["DOV_ROWS"] = "25";
    result = run(bin("kwil"), o);
    screen = read_video_file(work / "screen");
  }
};

// The closing report: three lines below the title box, in bright white
// on black (the window colour's background), or in white with "Mono Dim".
TEST(KwilScreen, ClosingReportInVideoMemory) {
  for (const bool mono_dim : {false, true}) {
    kwil_run k;
    write_text(k.work / "REPLY.MSG", "Hello\r\n");
    if (mono_dim) write_text(k.work / "CONFIG.KWL", "Mono Dim\r\n");
    k.start("Esc\n");
    ASSERT_EQ(k.result.status, 0) << k.result.err;
    ASSERT_TRUE(k.screen);
    const video_image& s = *k.screen;
    EXPECT_EQ(s.rows, 25);
    EXPECT_NE(screen_row(s, 1).find("\"KWIL\" v 2.00  Kalvane Response EDitor"), std::string::npos);
    EXPECT_EQ(screen_row(s, 5), "        Thanks for Using" + std::string(56, ' '));
    EXPECT_EQ(screen_row(s, 6), " Kalvane Response Editor 2.00!!" + std::string(49, ' '));
    EXPECT_EQ(screen_row(s, 8).rfind("Elapsed time was ", 0), 0u);
    const std::uint8_t colour = mono_dim ? 0x07 : 0x0F;
    EXPECT_EQ(s.at(5, 8).attr, colour) << mono_dim;
    EXPECT_EQ(s.at(6, 1).attr, colour) << mono_dim;
    EXPECT_EQ(s.at(8, 0).attr, colour) << mono_dim;
    for (const int row : {3, 4, 7, 9, 23, 24}) EXPECT_EQ(screen_row(s, row), std::string(80, ' ')) << row;
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.cursor_row, 8);  // after the text: no terminal, no line end
    EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "Hello\r\n");
  }
}

// The keys of a Linux editor: Ctrl-C asks the save question (a second
// one leaves without saving), Ctrl-S saves and editing goes on,
// Alt-Backspace and Alt-U take back the last edit, Shift with a cursor
// key marks; Ctrl-Z from a script is dropped (no terminal to give back).
TEST(KwilScreen, LinuxEditorKeys) {
  struct {
    const char* keys;
    std::string saved;
  } cases[] = {
      {"\"typed\" Ctrl-C \"Y\"", "typedHello\r\n"},
      {"\"typed\" Ctrl-C Ctrl-C", "Hello\r\n"},
      {"\"ab\" Ctrl-S \"cd\" Esc \"N\"", "abHello\r\n"},
      {"\"one two\" Alt-Backspace Esc \"Y\"", "one Hello\r\n"},
      {"End Backspace Backspace Alt-U Alt-U Esc \"Y\"", "Hello\r\n"},
      {"Shift-Right Shift-Right Del Esc \"Y\"", "llo\r\n"},
      {"Shift-End Right Del Esc \"Y\"", ""},  // the marked line with its break
      {"Ctrl-Z \"x\" Esc \"Y\"", "xHello\r\n"},
  };
  for (const auto& c : cases) {
    kwil_run k;
    write_text(k.work / "REPLY.MSG", "Hello\r\n");
    k.start(std::string(c.keys) + "\n");
    EXPECT_EQ(k.result.status, 0) << c.keys << "\n" << k.result.err;
    EXPECT_EQ(read_text(k.work / "REPLY.MSG"), c.saved) << c.keys;
    EXPECT_FALSE(file_exists(k.work / "REPLY.MSG.save")) << c.keys;
  }
}

// With no terminal on standard output and no DOV_VIDEO nothing would be
// seen: Kwil stops with one line and status 2 before it reads a key.
TEST(KwilScreen, DoesNotEditBlind) {
  scratch_dir work;
  write_text(work / "REPLY.MSG", "Hello\r\n");
  write_text(work / "keys", "\"typed\" Esc \"Y\"\n");
  run_options o;
  o.cwd = work.path();
  o.args = {"REPLY.MSG"};
  o.env["DOV_KEYS"] = work / "keys";
  o.unset_env = {"DOV_VIDEO"};
  const run_result r = run(bin("kwil"), o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kwil: no terminal to edit on (standard output is not one and DOV_VIDEO is not set)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_text(work / "REPLY.MSG"), "Hello\r\n");
}

// A file that is there but cannot be loaded (here: longer than the text
// limit) is not edited: saving the empty text would replace it.
TEST(KwilScreen, FileTooLongToLoadIsLeftAsItWas) {
  kwil_run k;
  const std::string reply = std::string(150, 'a') + "\r\n";
  write_text(k.work / "REPLY.MSG", reply);
  write_text(k.work / "CONFIG.KWL", "Limit 100\r\n");
  k.start("Enter \"typed\" Esc \"Y\"\n");  // the box's key, then what would edit and save
  EXPECT_EQ(k.result.status, 1) << k.result.err;
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), reply);
  ASSERT_TRUE(k.screen);
  EXPECT_EQ(screen_row(*k.screen, 5).rfind("        Thanks for Using", 0), 0u);
}

// A save that fails (here: a file-size limit that lets the video file be
// written but not the 18,000-byte text) goes back to editing with the text
// kept, instead of ending with the typing lost.
TEST(KwilScreen, FailedSaveGoesBackToEditing) {
  std::string reply;
  for (int i = 0; i < 1000; ++i) reply += "Hello world line\r\n";
  struct {
    const char* keys;
    int status;
  } cases[] = {
      // type, save, the error report's key: back in the editor, which then
      // waits for a key the script does not have
      {"\"typed \" Esc \"Y\" Enter\n", 124},
      // and "No" at the next save question still leaves without saving
      {"\"typed \" Esc \"Y\" Enter Esc \"N\"\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    kwil_run k;
    write_text(k.work / "REPLY.MSG", reply);
    write_text(k.work / "keys", c.keys);
    run_options o;
    o.cwd = k.work.path();
    o.args = {"-c", "ulimit -f 12; trap '' XFSZ; exec \"$0\" REPLY.MSG", bin("kwil")};
    o.env = {{"DOV_KEYS", k.work / "keys"}, {"DOV_VIDEO", k.work / "screen"}, {"DOV_ROWS", "25"}};
    const run_result r = run("/bin/sh", o);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(read_text(k.work / "REPLY.MSG"), reply);
  }
}

// The editing window between the title box and the help line, at the
// screen's own size: 50 rows without a terminal stay 50.
TEST(KwilScreen, EditingWindowFillsTheScreenAtEveryRowCount) {
  for (const int rows : {25, 50}) {
    kwil_run k;
    write_text(k.work / "REPLY.MSG", "Hello\r\n");
    k.start("\"x\"\n", {{"DOV_ROWS", std::to_string(rows)}});
    EXPECT_EQ(k.result.status, 124);  // the script ran out while editing
    ASSERT_TRUE(k.screen);
    const video_image& s = *k.screen;
    ASSERT_EQ(s.rows, rows);
    EXPECT_EQ(s.at(3, 0).ch, 0xD5) << "the frame's top left corner on row 3";
    EXPECT_EQ(s.at(rows - 2, 0).ch, 0xD4) << "its bottom left corner on row rows - 2";
    EXPECT_EQ(screen_row(s, 3).substr(5, 12), "\xCD\xB9 INSERT \xCC\xCD");
    EXPECT_EQ(screen_row(s, 4).substr(1, 6), "xHello");
    EXPECT_EQ(screen_row(s, rows - 1).rfind(" Esc End  F2 Restore", 0), 0u);
  }
}

// The idle work runs and the screen is saved before the library finds the
// script used up: the last screen shows the open question.
TEST(KwilScreen, ScriptEndingInAQuestionLeavesItOnTheScreen) {
  kwil_run k;
  write_text(k.work / "REPLY.MSG", "Hello\r\n");
  k.start("\"x\" Esc\n");
  EXPECT_EQ(k.result.status, 124);
  EXPECT_NE(k.result.err.find("key script exhausted"), std::string::npos);
  ASSERT_TRUE(k.screen);
  bool question = false;
  for (int row = 0; row < k.screen->rows; ++row)
    question = question || screen_row(*k.screen, row).find("Save the changed text?") != std::string::npos;
  EXPECT_TRUE(question);
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "Hello\r\n");
}

bool shows(const video_image& s, const std::string& text) {
  for (int row = 0; row < s.rows; ++row)
    if (screen_row(s, row).find(text) != std::string::npos) return true;
  return false;
}

// A shell that cannot be started: message 0x810F with "Shell to DOS" and
// the result, the editor's screen under it.
TEST(KwilScreen, ShellThatCannotStartIsReported) {
  kwil_run k;
  write_text(k.work / "REPLY.MSG", "Hello\r\n");
  k.start("Alt-F5\n", {{"COMSPEC", k.work / "no-such-shell"}});
  EXPECT_EQ(k.result.status, 124);
  ASSERT_TRUE(k.screen);
  EXPECT_TRUE(shows(*k.screen, "Shell to DOS failed (result -1)"));
  EXPECT_EQ(screen_row(*k.screen, 4).substr(1, 5), "Hello");
}

// Alt-F3 runs the typed command through the shell's -c in the editor's
// directory; "Press Any Key" waits; the next key goes to the text again.
TEST(KwilScreen, DosCommandRunsThroughTheShell) {
  kwil_run k;
  write_text(k.work / "REPLY.MSG", "Hello\r\n");
  k.start("Alt-F3 \"echo ran > out.txt\" Enter \"x\" \"!\" Esc \"Y\"\n", {{"COMSPEC", "/bin/sh"}});
  ASSERT_EQ(k.result.status, 0) << k.result.err;
  EXPECT_EQ(read_text(k.work / "out.txt"), "ran\n");
  EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "!Hello\r\n");
}

// Any key ends "Press Any Key", an F-key bound to nothing too: the key
// typed after it goes into the text, not to the wait.
TEST(KwilScreen, NoKeyIsSwallowedAfterPressAnyKey) {
  for (const char* any : {"F3", "F12", "\"z\""}) {
    kwil_run k;
    write_text(k.work / "REPLY.MSG", "Hello\r\n");
    k.start(std::string("Alt-F3 \"true\" Enter ") + any + " \"!\" Esc \"Y\"\n", {{"COMSPEC", "/bin/sh"}});
    ASSERT_EQ(k.result.status, 0) << any << k.result.err;
    EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "!Hello\r\n") << any;
  }
}

// An interactive shell ends with the status of the last command typed
// into it; that is no failure of the shell, from Alt-F5 or from Alt-F3
// with an empty command.
TEST(KwilScreen, ShellEndingWithAFailedCommandIsNoFailure) {
  for (const std::string keys : {"Alt-F5 \"!\" Esc \"Y\"\n", "Alt-F3 Enter \"x\" \"!\" Esc \"Y\"\n"}) {
    kwil_run k;
    write_text(k.work / "REPLY.MSG", "Hello\r\n");
    write_text(k.work / "shell", "#!/bin/sh\nexit 2\n");
    ASSERT_EQ(::chmod((k.work / "shell").c_str(), 0755), 0);
    k.start(keys, {{"COMSPEC", k.work / "shell"}});
    ASSERT_EQ(k.result.status, 0) << keys << k.result.err;
    // No message box took the "!": it went into the text.
    EXPECT_EQ(read_text(k.work / "REPLY.MSG"), "!Hello\r\n") << keys;
  }
}

TEST(KwilScreen, DosCommandFailureShowsTheCommandAndItsStatus) {
  kwil_run k;
  write_text(k.work / "REPLY.MSG", "Hello\r\n");
  k.start("Alt-F3 \"exit 3\" Enter \"x\"\n", {{"COMSPEC", "/bin/sh"}});
  EXPECT_EQ(k.result.status, 124);
  ASSERT_TRUE(k.screen);
  EXPECT_TRUE(shows(*k.screen, "exit 3 failed (result 3)"));
}

}  // namespace
}  // namespace dov::test
