/*
 * Checks the two text functions on tables of values and runs the command handlers against a
 * recording library that stands in for the console, keyboard and command runner. A test first
 * fills the library's prompt steps, input and command results, then calls one handler of `away`,
 * and at the end reads the recorded calls, the screen cells and the settings. What happens while a
 * DOS command is running is checked from inside a routine the library calls at that moment. The
 * current directory is the real one of the process, so a handler that fails to go back would also
 * disturb later tests.
 */
#include "editor/excursions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/command_keys.h"
#include "editor/recording_library.h"
#include "editor/start_up.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace dov::kwil {
namespace {

namespace fs = std::filesystem;

// The word "and" stands before the last part that is not zero, and a text ending in hours or
// minutes keeps a trailing blank: 3720 seconds give "one hour and 2 minutes ", while 3725 give
// "one hour 2 minutes and 5 seconds". The start after `now` gains a day: 10 - 86390 + 86400 = 20
// seconds.
TEST(ElapsedWords, Cases) {
  const struct {
    long start, now;
    const char* words;
  } cases[] = {
      {100, 100, "Elapsed time was "},
      {0, 3605, "Elapsed time was one hour and 5 seconds"},
      {0, 3720, "Elapsed time was one hour and 2 minutes "},
      {0, 3725, "Elapsed time was one hour 2 minutes and 5 seconds"},
      {0, 61, "Elapsed time was one minute and one second"},
      {0, 3600, "Elapsed time was one hour "},
      {0, 3661, "Elapsed time was one hour one minute and one second"},
      {86390, 10, "Elapsed time was 20 seconds"},  // 23:59:50 to 00:00:10
      {0, 7322, "Elapsed time was 2 hours 2 minutes and 2 seconds"},
      {0, 1, "Elapsed time was one second"},
      {0, 120, "Elapsed time was 2 minutes "},
  };
  for (const auto& c : cases) EXPECT_EQ(elapsed_words(c.start, c.now), c.words) << c.start << " " << c.now;
}

// Figures are cut off, not rounded: 7,999,999 / 1024 is 7812.49, shown as 7812 and the digit 4,
// and the free 976.56 K as 976. At 8,000,000 the divisor becomes 1024 * 1024, which gives 7.62 and
// so 7 and 6. The free part of the first row is 12.5 percent and shows as 12.
TEST(DiskMessage, UnitsDecimalsAndPercent) {
  const struct {
    std::uint64_t total, free;
    long whole, digit;
    const char* unit;
    long free_whole, percent;
  } cases[] = {
      {7'999'999, 1'000'000, 7812, 4, "K", 976, 12},       // below 8,000,000 bytes: K
      {8'000'000, 4'000'000, 7, 6, "M", 3, 50},            // from 8,000,000: M
      {5'000'000'000'000ull, 1'250'000'000'000ull, 4768371, 5, "M", 1192092, 25},  // 64 bits
      {99, 99, 0, 0, "K", 0, 0},                           // no hundredth: 0 %
  };
  for (const auto& c : cases) {
    const message m = disk_message("/home/ann", disk_space{true, c.total, c.free});
    // An assertion that ends the test, since the reads below go up to index 7 and a shorter list
    // must not be indexed.
    ASSERT_EQ(m.args.size(), 8u);
    EXPECT_EQ(std::get<std::string>(m.args[0]), "/home/ann");
    EXPECT_EQ(std::get<long>(m.args[1]), c.whole) << c.total;
    EXPECT_EQ(std::get<long>(m.args[2]), c.digit) << c.total;
    EXPECT_EQ(std::get<std::string>(m.args[3]), c.unit) << c.total;
    EXPECT_EQ(std::get<long>(m.args[4]), c.free_whole) << c.total;
    EXPECT_EQ(std::get<long>(m.args[7]), c.percent) << c.total;
  }
}

// In the DOS PROMPT text `$_` is a line end, `$p` the current path and `$g` the ">" sign. The
// intro has CR LF for each `$_` and leaves out `$p$g`, because the shell shows a prompt of its own
// after it.
TEST(PromptVariable, IsTheShellPromptOfTheEditor) {
  EXPECT_EQ(prompt_variable(), "[KWIL 2.00 Shell]$_Type \"EXIT\" to Resume$_$p$g");
  EXPECT_EQ(shell_intro(), "[KWIL 2.00 Shell]\r\nType \"EXIT\" to Resume\r\n");
}

// A recording library whose command runs a test's routine in its place.
class command_library : public recording_library {
 public:
  // The routine runs before the base class is called, so it sees the screen as the command would
  // find it. It may even clear `calls`: the run_command entry is still there afterwards, because
  // the base class records it later.
  int run_command(const std::string& command, std::string_view intro) override {
    if (during_command) during_command();
    return recording_library::run_command(command, intro);
  }
  std::function<void()> during_command;
};

// Start-up values the handlers rely on are set here: the 25 rows the closing report goes back to,
// and the saved directory, which must be the real current one for the return from a command to
// lead to the right place.
struct Excursion : ::testing::Test {
  Excursion() : away(lib, set) {
    set.startup_rows = 25;
    set.startup_mode = 3;
    set.saved_directory = files::current_directory();
  }
  int count(recorded_call::kind k) const {
    int n = 0;
    for (const recorded_call& c : lib.calls) n += c.what == k;
    return n;
  }
  // Searches from the newest call backwards; null when there is none of that kind, so the tests
  // assert on it before reading. The result points into `lib.calls` and is not a copy: ask again
  // after another handler has run or the list was cleared.
  const recorded_call* last(recorded_call::kind k) const {
    for (auto it = lib.calls.rbegin(); it != lib.calls.rend(); ++it)
      if (it->what == k) return &*it;
    return nullptr;
  }
  // `away` keeps references to `lib` and `set`, so both are declared before it: they are
  // constructed earlier and destroyed later.
  command_library lib;
  settings set;
  excursions away;
};

TEST_F(Excursion, ConsoleWriteGoesCellByCell) {
  // Three cells are left on the row: "a", "b" and "c" take columns 77 to 79 and the CR between
  // them does nothing. The first LF leads to row 24, the last one; the second scrolls, which moves
  // "abc" up to row 22 and "xy" to row 23, and "z" lands on the empty row 24.
  lib.set_cursor(23, 77);
  away.console_write("ab\rcde\nxy\n\rz");
  // No wrap at the right edge: "cde" is cut; LF at the bottom scrolls.
  EXPECT_EQ(lib.row_text(22).substr(77), "abc");
  EXPECT_EQ(lib.row_text(23).substr(0, 3), "xy ");
  EXPECT_EQ(lib.row_text(24).substr(0, 2), "z ");
  EXPECT_EQ(lib.cursor_row(), 24);
  EXPECT_EQ(lib.cursor_column(), 1);
  lib.set_cursor(5, 78);
  away.console_write("12345");
  EXPECT_EQ(lib.cursor_column(), 79);  // the cursor stays on the screen
}

TEST_F(Excursion, ClosingReportWritesThreeLinesInBrightWhiteOrWhiteWithMonoDim) {
  for (const bool mono_dim : {false, true}) {
    set.mono_dim = mono_dim;
    set.start_seconds = 100;
    lib.clock = 100 + 3605;
    lib.rows = 50;
    lib.display_rows = 50;
    lib.set_cursor(3, 0);
    // Each pass starts with an empty record, so that the count of one data_file call below holds
    // for the second pass too.
    lib.calls.clear();
    away.closing_report();
    const recorded_call* rows = last(recorded_call::kind::set_rows);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->value, 25);
    EXPECT_EQ(lib.rows, 25);
    EXPECT_EQ(lib.row_text(5).substr(0, 33), "        Thanks for Using         ");
    EXPECT_EQ(lib.row_text(6).substr(0, 33), " Kalvane Response Editor 2.00!!  ");
    EXPECT_EQ(lib.row_text(8).substr(0, 40), "Elapsed time was one hour and 5 seconds ");
    // Bright white 0x0F without the intensity bit 0x08 is 0x07.
    const std::uint8_t colour = mono_dim ? 0x07 : 0x0F;
    EXPECT_EQ(lib.cell(5, 8).attr, colour);
    EXPECT_EQ(lib.cell(8, 0).attr, colour);
    EXPECT_EQ(lib.cursor_row(), 8);  // no terminal: the cursor after the text
    // "Elapsed time was " has 17 characters and "one hour and 5 seconds" has 22, so the cursor
    // stops at column 39.
    EXPECT_EQ(lib.cursor_column(), 39);
    EXPECT_TRUE(lib.cursor_visible());
    EXPECT_EQ(count(recorded_call::kind::data_file), 1);  // the data file closed
  }
}

// The DOS command: the previous command in the field, the cursor on the
// bottom row, the command text run and its failure reported, the
// directory the command left undone, the editor's screen back, the
// handler withdrawn only while it runs.
TEST_F(Excursion, DosCommandRunsTheTypedCommandAndComesBack) {
  const fs::path here = fs::current_path();
  set.shell_command = "old";
  lib.prompt_steps = {{prompt_step::action::enter, "cd / && false"}};
  lib.input = {input_event::mouse(1, 1, 3, 3), input_event::character('k')};
  lib.command_results = {1};
  // An empty handler is enough: the test asks only whether one is installed, during the command
  // and after it.
  lib.install_handler(command::dos_command, [] {});
  lib.write_text(10, 0, "editor's text", 0x07);
  bool handler_during = true;
  lib.during_command = [&] {
    handler_during = lib.has_handler(command::dos_command);
    // Row 22 is rows - 3 on the 25-row screen, and the 38 characters compared include both quotes.
    EXPECT_EQ(lib.row_text(22).substr(0, 38), "Executing DOS Command: \"cd / && false\"");
    system_info::change_directory("/");
    // As long as the editor's text on this row, so it covers it completely; the old text can come
    // back only from the saved screen copy.
    lib.write_text(10, 0, "the command's", 0x07);
  };
  away.dos_command();
  EXPECT_FALSE(handler_during);
  EXPECT_TRUE(lib.has_handler(command::dos_command));
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_EQ(set.shell_command, "cd / && false");
  const recorded_call* asked = last(recorded_call::kind::prompt);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->text, "old");
  EXPECT_EQ(asked->value, 35);
  const recorded_call* ran = last(recorded_call::kind::run_command);
  ASSERT_NE(ran, nullptr);
  EXPECT_EQ(ran->text, "cd / && false");
  EXPECT_EQ(std::get<std::string>(ran->args.at(0)), "");  // no shell lines for a command
  EXPECT_TRUE(lib.input.empty());  // the held button did not end the wait; the key did
  EXPECT_NE(lib.echoed.find("\xAF\xAF---> Press Any Key to Continue..."), std::string::npos);
  EXPECT_EQ(lib.row_text(10).substr(0, 13), "editor's text");
  const recorded_call* failed = last(recorded_call::kind::message_box);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->number, 0x810F);
  EXPECT_EQ(std::get<std::string>(failed->args.at(0)), "cd / && false");
  EXPECT_EQ(std::get<long>(failed->args.at(1)), 1);
  EXPECT_EQ(count(recorded_call::kind::repaint), 1);
}

TEST_F(Excursion, DosCommandCancelledRunsNothingAndAnEmptyOneStartsAShell) {
  lib.prompt_steps = {{prompt_step::action::cancel, ""}};
  away.dos_command();
  EXPECT_EQ(count(recorded_call::kind::run_command), 0);
  EXPECT_EQ(count(recorded_call::kind::message_box), 0);

  lib.prompt_steps = {{prompt_step::action::enter, ""}};
  lib.input = {input_event::command(0)};
  // A negative result makes the handler report a failure, which shows the name it uses when no
  // command text was typed.
  lib.command_results = {-1};
  away.dos_command();
  const recorded_call* ran = last(recorded_call::kind::run_command);
  ASSERT_NE(ran, nullptr);
  EXPECT_EQ(ran->text, "");
  EXPECT_EQ(std::get<std::string>(ran->args.at(0)), shell_intro());
  const recorded_call* failed = last(recorded_call::kind::message_box);
  ASSERT_NE(failed, nullptr);
  // An empty command has no text to name in the report, so this name stands in; the shell command
  // itself reports "Shell to DOS".
  EXPECT_EQ(std::get<std::string>(failed->args.at(0)), "DOS Shell");
}

// The shell on a 50-row screen: the cursor at rows - 3, column 1 while
// it runs; afterwards the 50 rows asked for again (a shell may have set
// the display back to 25), the screen copy and the cursor as they were.
TEST_F(Excursion, DosShellKeepsTheScreenAndItsRows) {
  lib.rows = 50;
  lib.display_rows = 50;
  set.adapter_kind = adapter_vga;
  lib.write_text(30, 0, "row thirty", 0x07);
  lib.set_cursor(12, 40);
  lib.show_cursor(false);
  lib.during_command = [&] {
    // 50 - 3 = 47: the place follows the rows in use, not a fixed 25.
    EXPECT_EQ(lib.cursor_row(), 47);
    EXPECT_EQ(lib.cursor_column(), 1);
    EXPECT_TRUE(lib.cursor_visible());
    lib.clear_area(0, 0, 49, 79, 0x07);
    // Drops what was recorded on the way out, so the set_rows and pointer_back calls found later
    // belong to the way back.
    lib.calls.clear();
  };
  away.dos_shell();
  const recorded_call* rows = last(recorded_call::kind::set_rows);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->value, 50);
  EXPECT_EQ(lib.rows, 50);
  EXPECT_EQ(lib.row_text(30).substr(0, 10), "row thirty");
  EXPECT_EQ(lib.cursor_row(), 12);
  EXPECT_EQ(lib.cursor_column(), 40);
  EXPECT_FALSE(lib.cursor_visible());
  const recorded_call* ran = last(recorded_call::kind::run_command);
  ASSERT_NE(ran, nullptr);
  EXPECT_EQ(std::get<std::string>(ran->args.at(0)), shell_intro());
  EXPECT_EQ(count(recorded_call::kind::message_box), 0);
  EXPECT_EQ(count(recorded_call::kind::pointer_back), 1);
  EXPECT_TRUE(lib.has_handler(command::dos_shell));

  // Without the routine nothing clears `calls` in this second run, so the pointer_back count of 1
  // at the end is still the one from the first run.
  lib.during_command = nullptr;
  lib.command_results = {-1};
  set.mouse = false;
  away.dos_shell();
  const recorded_call* failed = last(recorded_call::kind::message_box);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->number, 0x810F);
  EXPECT_EQ(std::get<std::string>(failed->args.at(0)), "Shell to DOS");
  EXPECT_EQ(std::get<long>(failed->args.at(1)), -1);
  EXPECT_EQ(count(recorded_call::kind::pointer_back), 1);  // "No Mouse": the pointer stays aside
}

// On a terminal taller than 50 (or 43) rows the forced mode set-up asks
// for fewer rows than the editor has: they are asked for again, so the
// editing window keeps its bottom rows and the help line.
TEST_F(Excursion, ShellOnATallScreenKeepsEveryRow) {
  const struct {
    int rows, adapter;
  } cases[] = {{60, adapter_vga}, {45, adapter_ega}};
  for (const auto& c : cases) {
    lib.rows = lib.display_rows = c.rows;
    set.adapter_kind = static_cast<std::uint16_t>(c.adapter);
    lib.clear_area(0, 0, c.rows - 1, 79, 0x07);
    // Text on the last row, index 59 or 44, is the first to be lost if the screen comes back with
    // fewer rows, so it shows whether all of them were kept.
    lib.write_text(c.rows - 1, 0, "help line", 0x30);
    away.dos_shell();
    EXPECT_EQ(lib.rows, c.rows);
    EXPECT_EQ(lib.row_text(c.rows - 1).substr(0, 9), "help line") << c.rows;
  }
}

TEST_F(Excursion, AboutBoxShowsDiskAndMemoryAndLeavesTheScreen) {
  lib.memory = 3 * 1024 * 1024;
  lib.disk = {true, 10'000'000, 5'000'000};
  lib.write_text(0, 0, "title", 0x0B);
  away.about_box();
  // The loop has no early exit, so `disk` ends up as the last message window recorded.
  const recorded_call* disk = nullptr;
  for (const recorded_call& c : lib.calls)
    if (c.what == recorded_call::kind::message_window) disk = &c;
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(disk->number, 0x80AD);
  EXPECT_EQ(disk->row, lib.message_centre_row() - 6);
  EXPECT_EQ(std::get<std::string>(disk->args.at(0)), set.saved_directory);
  const recorded_call* box = last(recorded_call::kind::message_box);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->number, 0x80F9);
  EXPECT_EQ(box->title, 0x80A0);
  EXPECT_EQ(std::get<std::string>(box->args.at(3)), "November 21, 1990");
  // 3 * 1024 * 1024 bytes divided by 1024.
  EXPECT_EQ(std::get<long>(box->args.at(4)), 3072);  // K
  EXPECT_EQ(lib.open_windows(), 0);
  EXPECT_EQ(lib.row_text(0).substr(0, 5), "title");
  // The test installs no handler itself; about_box has to leave its own in place when it ends.
  EXPECT_TRUE(lib.has_handler(command::about_box));
}

}  // namespace
}  // namespace dov::kwil
