/*
 * Drives screen_library with a scripted list of key and mouse events and checks three things: what
 * it draws in video memory, what it returns and what it leaves behind. The fixture's key source
 * runs a test's on_key callback before each event is handed over, so a test can inspect a box
 * while the library is still inside a blocking call. Several tests take a snapshot of the cells
 * before a box opens and compare it after the box closes. The last tests need no fixture: they
 * check the text formatting and the message tables directly.
 */
#include "editor/screen_library.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/edit_window.h"
#include "editor/message_texts.h"
#include "platform/screen.h"

namespace dov::kwil {
namespace {

namespace kb = dov::keyboard;

// Thrown when the library asks for more events than a test scripted, so a box that fails to close
// ends the test instead of waiting forever.
struct keys_ran_out {};

kb::event key(int k) { return kb::event{kb::event_kind::key, k}; }

// Takes column before row, the reverse of the screen helpers below. A wheel value of -1 is a turn
// upwards.
kb::event mouse(int buttons, int changed, int column, int row, int wheel = 0) {
  kb::event e;
  e.kind = kb::event_kind::mouse;
  e.buttons = buttons;
  e.changed = changed;
  e.column = column;
  e.row = row;
  e.wheel = wheel;
  return e;
}

std::vector<kb::event> text(std::string_view s) {
  std::vector<kb::event> out;
  // Goes through unsigned char so that a byte above 0x7F becomes a key code of 128 to 255 and not
  // a negative one.
  for (char c : s) out.push_back(key(static_cast<unsigned char>(c)));
  return out;
}

std::string row_text(int row, int col, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(screen::get(row, col + i).ch);
  return s;
}

// Finds `what` on the screen: row and column, or -1, -1.
std::pair<int, int> find_on_screen(std::string_view what) {
  // Searches one row at a time from the top, so text wrapped over two rows is not found and the
  // topmost match wins. Each cell gives one byte, which makes the offset in the line the screen
  // column.
  for (int r = 0; r < screen::rows(); ++r) {
    const std::string line = row_text(r, 0, screen::columns);
    if (const std::size_t at = line.find(what); at != std::string::npos) return {r, static_cast<int>(at)};
  }
  return {-1, -1};
}

// The snapshot holds characters and attributes row by row. The cursor is not part of it, so a test
// that cares about the cursor checks it separately.
std::vector<screen::cell> all_cells() {
  std::vector<screen::cell> cells;
  for (int r = 0; r < screen::rows(); ++r)
    for (int c = 0; c < screen::columns; ++c) cells.push_back(screen::get(r, c));
  return cells;
}

bool same(const std::vector<screen::cell>& a, const std::vector<screen::cell>& b) {
  // Must come before the loop, which indexes both vectors by the size of the first.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  return true;
}

// A library on a 25-row video memory with keys from a list. `on_key`
// runs before each key is handed out, so a test can look at the screen
// while a box waits.
class ScreenLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The environment is settled before screen::init(), so that values from the caller's shell do
    // not decide how the tests run. The final 1 given to setenv replaces a DOV_ROWS that is
    // already set.
    unsetenv("DOV_VIDEO");
    unsetenv("DOV_KEYS");
    setenv("DOV_ROWS", "25", 1);
    screen::init();
  }
  void SetUp() override {
    screen::reset(25);
    // Fills the screen with a diagonal run of letters: row 0 starts "abc", row 1 "bcd".
    // Neighbouring cells in a row or column differ, so a box that restores its background one row
    // or one column off is noticed.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < screen::columns; ++c) screen::put(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), 0x02);
    lib.set_key_source({[this] {
                          // Runs before the event is taken, so the callback sees the screen as it
                          // stands while the library waits, and it also runs for the read that
                          // then throws.
                          if (on_key) on_key();
                          if (keys.empty()) throw keys_ran_out{};
                          const kb::event e = keys.front();
                          keys.pop_front();
                          return e;
                        },
                        [this] { return !keys.empty(); }});
  }
  void type(const std::vector<kb::event>& k) { keys.insert(keys.end(), k.begin(), k.end()); }

  // gtest builds a new fixture object for each test, so bindings, handlers and queued events do
  // not carry over. The video memory is shared, which is why SetUp fills it again.
  screen_library lib;
  std::deque<kb::event> keys;
  std::function<void()> on_key;
};

TEST_F(ScreenLibrary, QuestionTakesYNAndEscOnlyAndLeavesTheScreenAsItWas) {
  // In each list only the last key is an answer; the ones before it must be ignored with the box
  // still open.
  struct test_case {
    std::vector<kb::event> keys;
    int answer;
  } cases[] = {
      {{key('x'), key(kb::key_enter), key('Y')}, answer_yes},
      {{key('y')}, answer_yes},
      {{key(' '), key('N')}, answer_no},
      {{key('n')}, answer_no},
      {{key(kb::key_f10), key(kb::key_esc)}, answer_cancel},
  };
  for (const test_case& c : cases) {
    const auto before = all_cells();
    keys.assign(c.keys.begin(), c.keys.end());
    int asked = 0;
    on_key = [&] {
      ++asked;
      const auto [row, col] = find_on_screen("Save the changed text?");
      // An ASSERT inside a lambda leaves only the lambda; the question goes on and the test is
      // marked as failed.
      ASSERT_GE(row, 0);
      EXPECT_EQ(screen::get(row, col).attr, 0x1F);
      EXPECT_GE(find_on_screen("Y = Yes    N = No    Esc = Cancel").first, row + 1);
      EXPECT_EQ(screen::get(row - 1, col).ch, 0xCD) << "top border above the text";
      // The frame's left edge is two columns left of the text, which leaves one blank column
      // between them.
      EXPECT_EQ(screen::get(row - 1, col - 2).ch, 0xD5) << "its corner";
    };
    EXPECT_EQ(lib.question(message{0x8051, {}, {}}), c.answer);
    // One callback per key shows that the box read up to the answer and no further.
    EXPECT_EQ(asked, static_cast<int>(c.keys.size()));
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(same(all_cells(), before));
  }
}

TEST_F(ScreenLibrary, MessageBoxWaitsForAnyKeyAndShowsItsTitle) {
  const auto before = all_cells();
  type({key(kb::key_f5)});
  bool seen = false;
  // Sets a flag as well as checking, because checks inside a callback that never ran would pass
  // unnoticed.
  on_key = [&] {
    const auto [row, col] = find_on_screen("Free memory: 640K");
    seen = row >= 0;
    const auto [title_row, title_col] = find_on_screen(" About Kwil ");
    EXPECT_EQ(screen::get(title_row, title_col).attr, 0x1E);
    EXPECT_LT(title_row, row);
    EXPECT_GE(find_on_screen("Kalvane Response EDitor  v 2.00").first, 0);
  };
  // The arguments fill the placeholders of the text in order; the long 640 at the end appears as
  // "640K".
  lib.message_box(message{0x80F9, {}, {std::string("2.0"), std::string("0"), std::string(""),
                                        std::string("November 21, 1990"), 640L}},
                  0x80A0);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(same(all_cells(), before));
}

// F1 in a box shows its help topic over it; the box stays for the next key.
TEST_F(ScreenLibrary, F1ShowsTheHelpTopicOfABox) {
  lib.push_help(0x801B);
  // The box reads F1, the help shown over it reads 'h', and the box reads Enter. The callback runs
  // before each read, which gives the three entries compared below.
  type({key(kb::key_f1), key('h'), key(kb::key_enter)});
  std::vector<bool> help_shown, box_shown;
  on_key = [&] {
    help_shown.push_back(find_on_screen("The text has reached its limit.").first >= 0);
    box_shown.push_back(find_on_screen("No room for more text").first >= 0);
  };
  lib.message_box(message{0x8053, {}, {}});
  lib.pop_help();
  EXPECT_EQ(help_shown, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(box_shown, (std::vector<bool>{true, false, true}));  // the help lies over it
  EXPECT_TRUE(keys.empty());
}

TEST_F(ScreenLibrary, ErrorReportShowsTheTextAndTheDosError) {
  type({key('q')});
  bool seen = false;
  on_key = [&] {
    const auto [row, col] = find_on_screen("Cannot create the file /tmp/x/$T$E$M$P.KYR");
    ASSERT_GE(row, 0);
    EXPECT_EQ(screen::get(row, col).attr, 0x4F);
    EXPECT_EQ(find_on_screen("DOS error 5").first, row + 1);
    seen = true;
  };
  // The override in screen_library takes five arguments without defaults, so this four-argument
  // call resolves to an overload that the using declaration brings in from library.
  lib.error_report(0x804F, 5, severity_failure, {std::string("/tmp/x/$T$E$M$P.KYR")});
  EXPECT_TRUE(seen);
}

// A failed call's errno: the system's reason beside the DOS error.
TEST_F(ScreenLibrary, ErrorReportShowsTheSystemsReason) {
  type({key('q')});
  bool seen = false;
  on_key = [&] {
    const auto [row, col] = find_on_screen("Cannot create the file /home/me/1.MSG");
    ASSERT_GE(row, 0);
    EXPECT_EQ(find_on_screen("DOS error 5: Permission denied").first, row + 1);
    seen = true;
  };
  // The DOS error and the errno are passed separately: 5 gives the number shown, EACCES the words
  // after the colon.
  lib.error_report(0x804F, 5, severity_failure, {std::string("/home/me/1.MSG")}, EACCES);
  EXPECT_TRUE(seen);
}

TEST_F(ScreenLibrary, MessageWindowsNestAndCloseRestoresWhatLayUnder) {
  const auto before = all_cells();
  // A message can carry its own text in place of a table number, and that text is still formatted,
  // so "%%" shows as "%". Opening the window must not read a key: none is scripted, and a read
  // would throw.
  const int outer = lib.open_message_window(5, -1, message{0, "75%% of your message is quotes!", {}});
  ASSERT_GT(outer, 0);
  const auto [row, col] = find_on_screen("75% of your message is quotes!");
  EXPECT_EQ(row, 6);  // the frame's top at the row asked for
  EXPECT_GT(col, 20);
  // A row and column of -1 leave the placing to the library. The arguments 7 and 5 show as "7.05",
  // the second padded to two digits.
  const int inner = lib.open_message_window(-1, -1, message{0x80A9, {}, {7L, 5L}});
  EXPECT_GE(find_on_screen("Multitasker version 7.05 found").first, 0);
  lib.close_message_window(outer);  // takes the newer one with it
  EXPECT_TRUE(same(all_cells(), before));
  lib.close_message_window(inner);  // already gone: nothing happens
  EXPECT_TRUE(same(all_cells(), before));
}

// `text` is what the request must hold afterwards; for a cancelled prompt that is the starting
// text, without the keys typed.
struct prompt_case {
  const char* name;
  std::string start;
  std::vector<kb::event> keys;
  int result;
  std::string text;
};

TEST_F(ScreenLibrary, PromptEditsTheField) {
  // The cursor starts after the text, in insert mode. Two Lefts in "abc" put it after 'a', so 'X'
  // gives "aXbc". After Home and Ins, X, Y and Z replace the three letters, and W, with nothing
  // left to type over, is appended.
  const std::vector<prompt_case> cases = {
      {"typing appends at the end", "dir", text("/x"), prompt_accepted, "dir/x"},
      {"left and insert", "abc", {key(kb::key_left), key(kb::key_left), key('X')}, prompt_accepted, "aXbc"},
      {"home and del", "abc", {key(kb::key_home), key(kb::key_del)}, prompt_accepted, "bc"},
      {"backspace", "abc", {key(kb::key_backspace), key(kb::key_backspace)}, prompt_accepted, "a"},
      {"backspace at the start", "abc", {key(kb::key_home), key(kb::key_backspace)}, prompt_accepted, "abc"},
      {"del at the end", "abc", {key(kb::key_del)}, prompt_accepted, "abc"},
      {"right stops at the end", "ab", {key(kb::key_home), key(kb::key_right), key(kb::key_right), key(kb::key_right), key('!')}, prompt_accepted, "ab!"},
      {"ins types over", "abc", {key(kb::key_home), key(kb::key_ins), key('X'), key('Y'), key('Z'), key('W')}, prompt_accepted, "XYZW"},
      {"end after home", "abc", {key(kb::key_home), key(kb::key_end), key('d')}, prompt_accepted, "abcd"},
      {"the maximum length holds", "12345678", text("90"), prompt_accepted, "12345678"},
      {"a start longer than the maximum is cut", "123456789", {}, prompt_accepted, "12345678"},
      {"esc cancels", "abc", {key('d'), key(kb::key_esc)}, prompt_cancelled, "abc"},
  };
  for (const prompt_case& c : cases) {
    const auto before = all_cells();
    // Puts the cursor at a known place and hides it, so the checks at the end of the loop can tell
    // that the prompt restored both.
    screen::set_cursor(2, 3);
    screen::show_cursor(false);
    keys.assign(c.keys.begin(), c.keys.end());
    // Enter is added here for the accepted cases; the cancelled one ends with its own Esc.
    if (c.result == prompt_accepted) keys.push_back(key(kb::key_enter));
    prompt_request req;
    req.title = 0x81BC;
    req.text_number = 0x81BD;
    req.width = 35;
    // Characters past the eighth are dropped: "12345678" followed by "90" stays as it is, and the
    // nine-character start loses its last one.
    req.max_length = 8;
    req.text = c.start;
    on_key = nullptr;
    EXPECT_EQ(lib.prompt(req), c.result) << c.name;
    EXPECT_EQ(req.text, c.text) << c.name;
    EXPECT_TRUE(keys.empty()) << c.name;
    EXPECT_TRUE(same(all_cells(), before)) << c.name;
    EXPECT_EQ(screen::cursor_row(), 2) << c.name;
    EXPECT_FALSE(screen::cursor_visible()) << c.name;
  }
}

// The field is drawn in 0x70 across its width, under the prompt line,
// with the cursor after the text; a text longer than the field scrolls
// so the cursor stays in it.
TEST_F(ScreenLibrary, PromptDrawsTheFieldAndScrollsIt) {
  prompt_request req;
  req.row = 10;
  req.title = 0x81BC;
  req.text_number = 0x81BD;
  req.width = 10;
  req.max_length = 131;
  req.text = "echo";
  // Nine characters and Enter make ten reads, so fields[n] is the field as drawn after n keys.
  type(text("_abcdefgh"));
  type({key(kb::key_enter)});
  std::vector<std::string> fields;
  int field_row = -1, field_col = -1;
  on_key = [&] {
    // Located once, on the first read. With the frame's top at row 10, the prompt line is on row
    // 11 and the field on row 12.
    if (field_row < 0) {
      const auto [row, col] = find_on_screen("Command to run (empty: a shell):");
      ASSERT_GE(row, 0);
      field_row = row + 1;
      field_col = col;
      EXPECT_EQ(row, 11);
      EXPECT_GE(find_on_screen(" DOS Command ").first, 0);
    }
    fields.push_back(row_text(field_row, field_col, 10));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(screen::get(field_row, field_col + i).attr, 0x70);
    // The cell just past the field has the box colour again, so the field is exactly ten cells
    // wide.
    EXPECT_EQ(screen::get(field_row, field_col + 10).attr, 0x1F);
    EXPECT_EQ(screen::cursor_row(), field_row);
    EXPECT_TRUE(screen::cursor_visible());
  };
  EXPECT_EQ(lib.prompt(req), prompt_accepted);
  EXPECT_EQ(req.text, "echo_abcdefgh");
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[0], "echo      ");
  // After five keys the text has nine characters and the cursor is in the tenth cell. The sixth
  // key would push it out, so the view starts one character later.
  EXPECT_EQ(fields[5], "echo_abcd ");
  EXPECT_EQ(fields[6], "cho_abcde ");  // scrolled: the cursor stays in the last cell
  EXPECT_EQ(fields[9], "_abcdefgh ");
}

TEST_F(ScreenLibrary, PromptAcceptCheckKeepsItOpenAndF3CallsThePickRoutine) {
  prompt_request req;
  req.width = 40;
  req.max_length = 60;
  std::vector<std::string> checked;
  // Called on Enter. "ab" is refused and the prompt stays open with its text; F3 then makes it
  // "/tmp/ab", the 'c' lands at the end, and the second Enter passes with eight characters. F3
  // itself does not call the check.
  req.accept = [&](const std::string& f) {
    checked.push_back(f);
    return f.size() > 4;
  };
  req.pick = [](std::string& f) { f = "/tmp/" + f; };
  type(text("ab"));
  type({key(kb::key_enter), key(kb::key_f3), key('c'), key(kb::key_enter)});
  EXPECT_EQ(lib.prompt(req), prompt_accepted);
  EXPECT_EQ(req.text, "/tmp/abc");
  EXPECT_EQ(checked, (std::vector<std::string>{"ab", "/tmp/abc"}));
}

TEST_F(ScreenLibrary, PickListMovesTheBarAndGivesTheIndex) {
  pick_request req;
  req.title = 0x80B0;
  req.width = 20;
  req.height = 3;
  req.items = {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"};
  type({key(kb::key_down), key(kb::key_down), key(kb::key_down), key(kb::key_up)});
  int seen = 0;
  on_key = [&] {
    // On the fourth read the three visible rows hold B, C and D, so A.TXT must be gone. The Up
    // that follows moves the bar to C.TXT, index 2.
    if (++seen != 4) return;  // after three Downs: D.TXT highlighted, list scrolled by one
    const auto [row, col] = find_on_screen(" D.TXT");
    ASSERT_GE(row, 0);
    EXPECT_EQ(screen::get(row, col).attr, 0x70);
    EXPECT_EQ(find_on_screen(" A.TXT").first, -1);
  };
  type({key(kb::key_enter)});
  EXPECT_EQ(lib.pick_list(req), 2);
  type({key(kb::key_end), key(kb::key_esc)});
  EXPECT_EQ(lib.pick_list(req), -1);
  // An empty list must return without waiting: no keys are left, so a read would throw.
  req.items.clear();
  EXPECT_EQ(lib.pick_list(req), -1);
}

// Keys become commands through the bindings of context 3 and the key
// table, plain keys characters; a handler runs in place of its command;
// queued events come first; the idle routine runs before each key is read.
TEST_F(ScreenLibrary, NextEventTranslatesKeysRunsHandlersAndIdle) {
  int idle_runs = 0, shell_runs = 0;
  lib.set_idle_routine([&] { ++idle_runs; });
  // 0x21 is the command that Alt-F5 gives. Because a handler is installed, next_event runs it and
  // goes on reading instead of returning the command.
  lib.install_handler(0x21, [&] { ++shell_runs; });
  lib.bind_key(editor_context, kb::key_alt_fn(4), 0x34);
  type({key('a'), key(kb::key_esc), key(kb::key_alt_fn(5)), key(kb::key_f12), key(kb::key_alt_fn(4)),
        key(kb::key_ctrl_pgdn), key(1)});
  type({mouse(1, 1, 10, 5), mouse(0, 0, 10, 5, -1)});
  EXPECT_EQ(lib.next_event(), input_event::character('a'));
  EXPECT_EQ(lib.next_event(), input_event::command(0));
  // This one call reads three keys: Alt-F5, F12 and the bound Alt-F4.
  EXPECT_EQ(lib.next_event(), input_event::command(0x34));  // Alt-F5 ran its handler, F12 gave nothing
  EXPECT_EQ(shell_runs, 1);
  // Ctrl-PgDn is already waiting in the key source, yet the queued character is returned first.
  lib.push_event(input_event::character('z'));
  EXPECT_EQ(lib.next_event(), input_event::character('z'));
  EXPECT_EQ(lib.next_event(), input_event::command(17));
  EXPECT_EQ(lib.next_event(), input_event::character(1));
  EXPECT_EQ(lib.next_event(), input_event::mouse(1, 1, 10, 5));
  EXPECT_EQ(lib.next_event(), input_event::command(12));  // the wheel turned up: a line up
  // Seven keys and two mouse events were read; the 'z' came from the queue.
  EXPECT_EQ(idle_runs, 9);  // once before each key read, none for the queued event
  lib.mouse_off();
  // With the mouse off, the mouse event is read and dropped, and the same call goes on to 'b'.
  type({mouse(0, 1, 10, 5), key('b')});
  EXPECT_EQ(lib.next_event(), input_event::character('b'));
}

// The keys this editor adds: Ctrl-C is the end (the save question), and a
// second one there answers No; Ctrl-S, the undo keys and the shifted
// cursor keys give their commands; a resize that comes while a box waits
// reaches the editing window once the box is gone.
TEST_F(ScreenLibrary, LinuxKeysAndAResizeUnderABox) {
  namespace ec = edit_command;
  type({key(kb::key_ctrl_c), key(kb::key_ctrl_s), key(kb::key_alt_backspace), key(kb::key_alt_u),
        key(kb::key_shift_left), key(kb::key_shift_pgdn)});
  for (const int c : {ec::end_edit, ec::save_now, ec::undo, ec::undo, ec::marking(ec::char_left),
                      ec::marking(ec::page_down)})
    EXPECT_EQ(lib.next_event(), input_event::command(c)) << c;
  // The resize arrives as a key code. The question neither takes it as an answer nor loses it:
  // next_event returns it as a refit command ahead of the 'x' that is still unread.
  type({key(kb::key_shown_rows_changed), key(kb::key_ctrl_c), key('x')});
  EXPECT_EQ(lib.question(message{0x8051, {}, {}}), answer_no);
  EXPECT_EQ(lib.next_event(), input_event::command(ec::refit));
  EXPECT_EQ(lib.next_event(), input_event::character('x'));
}

TEST_F(ScreenLibrary, QueueTakesAPieceOfSixtyFiveAndACommandAtItsFront) {
  EXPECT_TRUE(lib.push_event(input_event::command(0x39)));
  // push_event puts each event at the front, so a piece of text is pushed last character first to
  // come out in order. The command pushed before it comes out after it.
  for (int i = 65; i >= 1; --i) EXPECT_TRUE(lib.push_event(input_event::character(static_cast<std::uint8_t>(i))));
  for (int i = 1; i <= 65; ++i) EXPECT_EQ(lib.next_event(), input_event::character(static_cast<std::uint8_t>(i)));
  EXPECT_EQ(lib.next_event(), input_event::command(0x39));
  EXPECT_FALSE(lib.key_waiting());
}

TEST(FormatText, Cases) {
  // A precision cuts before the width pads: "%-5.3s" turns "abcdef" into "abc" and fills it to
  // five on the right. An unknown conversion such as "%q" stays in the text. A null `want` means
  // that only the length is checked.
  const struct {
    const char* pattern;
    std::vector<message_arg> args;
    const char* want;
  } cases[] = {
      {"File '%s' does not exist...", {std::string("A.TXT")}, "File 'A.TXT' does not exist..."},
      {"%d%% of your message is quotes!", {75L}, "75% of your message is quotes!"},
      {"75%% done", {}, "75% done"},
      {"%-5.3s|%5s|", {std::string("abcdef"), std::string("ab")}, "abc  |   ab|"},
      {"%u.%02u %ld %x %c", {7L, 5L, -3L, 255L, 65L}, "7.05 -3 ff A"},
      {"%s and %d", {12L, std::string("x")}, "12 and x"},  // kinds crossed: shown as they are
      {"%d %s", {1L}, "1 "},                               // missing arguments give nothing
      {"100%", {}, "100%"},
      {"%q %", {1L}, "%q %"},
      {"%999999999d", {1L}, nullptr},  // width capped: no huge text
  };
  for (const auto& c : cases) {
    const std::string got = format_text(c.pattern, c.args);
    if (c.want)
      EXPECT_EQ(got, c.want) << c.pattern;
    else
      EXPECT_LE(got.size(), 201u) << c.pattern;
  }
}

TEST(MessageTexts, TheTwoTablesDifferWhereNumbersAreShared) {
  // These numbers have an entry in both tables, so a number alone does not identify a text; the
  // caller has to look in the right table.
  for (const std::uint16_t n : {0x8050, 0x8051, 0x8052}) {
    EXPECT_FALSE(message_text(n).empty());
    EXPECT_FALSE(error_text(n).empty());
    EXPECT_NE(message_text(n), error_text(n));
  }
  // A number with no text gives a stand-by wording with the number in hexadecimal, so the user
  // still sees something.
  EXPECT_EQ(message_string(message{0x7777, {}, {}}), "Message 7777");
  // The help line has a single row, so its texts must fit in 80 columns.
  for (const std::uint16_t help_line : {0x80F2, 0x8042}) EXPECT_LE(message_text(help_line).size(), 80u);
}

}  // namespace
}  // namespace dov::kwil
