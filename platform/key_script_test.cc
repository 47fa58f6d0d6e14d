/*
 * Runs short scripts through parse_key_script() and checks the outcome from three sides: the key
 * codes of good scripts, the fields of mouse and wheel events, and the refusal of bad scripts with
 * the right line number. Each call parses from a fresh start, so neither buttons nor line counts
 * carry over between cases.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace dov::keyboard {
namespace {

// Turns the events into plain numbers that can be compared as a list. A mouse event becomes 9999,
// so it cannot slip through unnoticed in a test about keys.
std::vector<int> keys_of(const script_parse& p) {
  std::vector<int> keys;
  for (const event& e : p.events) keys.push_back(e.kind == event_kind::key ? e.key : 9999);
  return keys;
}

TEST(KeyScript, TokensGiveTheirKeys) {
  struct {
    // The case with \" and \xC9 is a raw string, so the backslashes reach the parser, which has to
    // resolve them itself. In the UTF-8 case the C++ compiler resolves them and the parser sees
    // the finished bytes.
    const char* script;
    std::vector<int> keys;
  } cases[] = {
      {"Esc Enter Tab Backspace", {27, 13, 9, 8}},
      {"Up Down Left Right Home End PgUp PgDn Ins Del",
       {key_up, key_down, key_left, key_right, key_home, key_end, key_pgup, key_pgdn, key_ins, key_del}},
      {"F1 F10 F11 F12", {key_f1, key_f10, key_f11, key_f12}},
      {"esc pgdn f3", {27, key_pgdn, key_f3}},
      {"Alt-F4 Ctrl-F1 Shift-F1 Alt-F10 Ctrl-F5 Shift-F9",
       {key_alt_fn(4), key_ctrl_f1, key_shift_f1, key_alt_fn(10), key_ctrl_fn(5), key_shift_fn(9)}},
      {"Ctrl-Left Ctrl-Right Ctrl-Home Ctrl-End Ctrl-PgUp Ctrl-PgDn",
       {key_ctrl_left, key_ctrl_right, key_ctrl_home, key_ctrl_end, key_ctrl_pgup, key_ctrl_pgdn}},
      {"Shift-Tab Shift-Up Alt-Up Ctrl-Up", {key_shift_tab, key_shift_up, key_alt_up, key_ctrl_up}},
      {"Ctrl-A Ctrl-z Alt-X Alt-q Shift-b", {1, 26, -0x2D, -0x10, 'B'}},
      {"Alt-F11 Ctrl-F12", {key_alt_f11, key_ctrl_f12}},
      {"\"Hi there\"", {'H', 'i', ' ', 't', 'h', 'e', 'r', 'e'}},
      {R"("a\"b\\c" "\x01\xC9\xff")", {'a', '"', 'b', '\\', 'c', 0x01, 0xC9, 0xFF}},
      {"\"\xC3\xA9\xE2\x95\x94\"", {0x82, 0xC9}},  // UTF-8 é and a double corner
      {"\"# not a comment\"", {'#', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'm', 'm', 'e', 'n', 't'}},
      {"# a comment line\nEnter # trailing comment\n\tEsc#glued", {13, 27}},
      {"", {}},
      {"   \n# only a comment", {}},
  };
  for (const auto& c : cases) {
    const script_parse p = parse_key_script(c.script);
    // Comparing the message with "" instead of testing empty() prints the parser's own complaint
    // when a good script is refused.
    EXPECT_EQ(p.error, "") << c.script;
    EXPECT_EQ(keys_of(p), c.keys) << c.script;
  }
}

TEST(KeyScript, MouseEventsTrackWhatChanged) {
  const script_parse p = parse_key_script(
      "mouse:L:10:5 mouse:L:12:5 mouse:LR:12:6 mouse:-:0:0 mouse:R:79:65 wheel:up:3:4 wheel:down:0:1");
  ASSERT_EQ(p.error, "");
  // Ends the test on a wrong count, because the loop below indexes both lists up to 7.
  ASSERT_EQ(p.events.size(), 7u);
  // `changed` is the difference from the buttons of the event before: letting go of both after LR
  // gives 0 ^ 3 = 3. The two wheel rows still show 2 in `buttons`, as R was pressed before them
  // and not released, and 0 in `changed`.
  struct {
    int buttons, changed, column, row, wheel;
  } expected[] = {{1, 1, 10, 5, 0}, {1, 0, 12, 5, 0}, {3, 2, 12, 6, 0}, {0, 3, 0, 0, 0},
                  {2, 2, 79, 65, 0}, {2, 0, 3, 4, -1}, {2, 0, 0, 1, 1}};
  for (std::size_t i = 0; i < 7; ++i) {
    const event& e = p.events[i];
    EXPECT_EQ(e.kind, event_kind::mouse) << i;
    EXPECT_EQ(e.buttons, expected[i].buttons) << i;
    EXPECT_EQ(e.changed, expected[i].changed) << i;
    EXPECT_EQ(e.column, expected[i].column) << i;
    EXPECT_EQ(e.row, expected[i].row) << i;
    EXPECT_EQ(e.wheel, expected[i].wheel) << i;
  }
}

TEST(KeyScript, BadScriptsAreRefusedWithTheLine) {
  struct {
    const char* script;
    int line;
  } cases[] = {
      {"x", 1},                    // a bare letter is not a key
      {"Enter\nF13", 2},
      {"Ctrl-", 1},
      {"Alt-Foo", 1},
      {"Ctrl-1", 1},
      {"\"open text", 1},
      {"\"a\\qb\"", 1},
      {"\"\\x4\"", 1},
      {"\"ab\"cd", 1},
      {"\"\xE2\x82\xAC\"", 1},     // the euro sign is not in code page 437
      {"\"\xFF\"", 1},             // not UTF-8
      {"\n\nmouse:X:1:1", 3},
      {"mouse:L:1", 1},
      {"mouse:L:1:2:3", 1},
      {"mouse:L:a:2", 1},
      {"mouse:L:1234:2", 1},
      {"mouse:L::2", 1},
      {"wheel:left:1:2", 1},
      {"wheel:up:1", 1},
  };
  for (const auto& c : cases) {
    const script_parse p = parse_key_script(c.script);
    EXPECT_NE(p.error, "") << c.script;
    EXPECT_EQ(p.error_line, c.line) << c.script;
    // The Enter before F13 is valid by itself, yet it must be gone too: a refused script gives no
    // events.
    EXPECT_TRUE(p.events.empty()) << c.script;
  }
}

}  // namespace
}  // namespace dov::keyboard
