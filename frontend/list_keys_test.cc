/*
 * Drives the pick list, the choice and the menu with key codes, clicks and invented times, and
 * reads back bar, view and outcome. No window or clock is involved, so type-ahead pauses are just
 * numbers passed to type(). The layout arithmetic for columns is checked here as well. Most
 * pick-list rules sit in one table; scrolling, type-ahead, clicks and the empty list have tests of
 * their own.
 */
#include "frontend/list_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace dov::frontend {
namespace {
namespace kb = dov::keyboard;

// Each digit stands at the index it names, 'A' at 10 and 'B' at 11, which makes the expected bar
// positions easy to read.
std::vector<char> menu_first_chars() { return {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B'}; }

// Entries of one character each.
std::vector<std::string> names(const std::vector<char>& chars) {
  std::vector<std::string> out;
  for (const char c : chars) out.emplace_back(1, c);
  return out;
}

// A list layout, the keys pressed in order, and the state expected after the last of them.
struct pick_case {
  const char* name;
  std::vector<char> first_chars;
  int columns, page_rows;
  std::vector<int> keys;
  int bar, top_row;
  list_outcome outcome;
};

TEST(pick_keys, table_of_key_rules) {
  const std::vector<char> menu = menu_first_chars();
  // Worked rows: '7' puts the bar on 7 and the view at 7 - 6 + 1 = 2. End then PgUp goes from bar
  // 11, view 6 to bar 5, and the view follows up to 5. In the search row 'a', 'A', 'a' visits
  // entries 2, 0 and 2. In "Down from row 2 column 2" the bar goes 2, 5, 8, and then to 9, since
  // entry 11 does not exist.
  const pick_case cases[] = {
      {"7 moves without choosing", menu, 1, 6, {'7'}, 7, 2, list_outcome::open},
      {"then Enter chooses", menu, 1, 6, {'7', kb::key_enter}, 7, 2, list_outcome::chosen},
      {"b finds row B", menu, 1, 6, {'b'}, 11, 6, list_outcome::open},
      {"no entry with that key", menu, 1, 6, {'3', 'x'}, 3, 0, list_outcome::open},
      {"Down stops at the end", menu, 1, 6, std::vector<int>(20, kb::key_down), 11, 6, list_outcome::open},
      {"Up stops at the top", menu, 1, 6, {kb::key_down, kb::key_up, kb::key_up}, 0, 0, list_outcome::open},
      {"Left and Right", menu, 1, 6, {kb::key_left, kb::key_right, kb::key_right}, 2, 0, list_outcome::open},
      {"PgDn one page", menu, 1, 6, {kb::key_pgdn}, 6, 1, list_outcome::open},
      {"PgDn stops at the last", menu, 1, 6, {kb::key_pgdn, kb::key_pgdn, kb::key_pgdn}, 11, 6, list_outcome::open},
      {"PgUp one page", menu, 1, 6, {kb::key_end, kb::key_pgup}, 5, 5, list_outcome::open},
      {"PgUp stops at the first", menu, 1, 6, {kb::key_down, kb::key_pgup}, 0, 0, list_outcome::open},
      {"End and Home", menu, 1, 6, {kb::key_end, kb::key_home}, 0, 0, list_outcome::open},
      {"Esc cancels", menu, 1, 6, {kb::key_down, kb::key_esc}, 1, 0, list_outcome::cancelled},
      {"all twelve on a tall list", menu, 1, 18, {kb::key_end}, 11, 0, list_outcome::open},
      {"search goes on from the top", {'a', 'b', 'a', 'c'}, 1, 4, {'a', 'A', 'a'}, 2, 0, list_outcome::open},
      {"search from the last entry", {'a', 'b', 'a', 'c'}, 1, 4, {kb::key_end, 'c'}, 3, 0, list_outcome::open},
      {"extended keys never search", {'a', 'H'}, 1, 4, {-'H'}, 0, 0, list_outcome::open},
      // Three columns, ten entries: rows 0-2 full, row 3 holds entry 9 only.
      {"Down one row of entries", std::vector<char>(10, 'x'), 3, 2, {kb::key_down}, 3, 0, list_outcome::open},
      {"Down from row 2 column 2", std::vector<char>(10, 'x'), 3, 2,
       {kb::key_right, kb::key_right, kb::key_down, kb::key_down, kb::key_down}, 9, 2, list_outcome::open},
      {"Right stops at the last", std::vector<char>(10, 'x'), 3, 2, std::vector<int>(15, kb::key_right), 9, 2,
       list_outcome::open},
      {"PgDn in columns", std::vector<char>(10, 'x'), 3, 2, {kb::key_right, kb::key_pgdn}, 7, 1, list_outcome::open},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.name);
    pick_keys keys(names(c.first_chars), c.columns, c.page_rows);
    list_outcome outcome = list_outcome::open;
    for (int key : c.keys) {
      outcome = keys.press(key);
      // A chosen or cancelled list takes no more keys, so the outcome that ended it is the one
      // compared.
      if (outcome != list_outcome::open) break;
    }
    EXPECT_EQ(keys.bar(), c.bar);
    EXPECT_EQ(keys.top_row(), c.top_row);
    EXPECT_EQ(outcome, c.outcome);
  }
}

// Characters typed within a second of each other spell a prefix; after
// a pause, or when nothing starts with what they spell, the last one
// counts alone.
TEST(pick_keys, type_ahead_searches_by_prefix) {
  std::vector<std::string> boards = {".."};
  // All numbers have four digits, so the list is in order and each prefix leads to the lowest
  // match: BOARD1000 is entry 1, BOARD1500 entry 501.
  for (int i = 1000; i < 3000; ++i) boards.push_back("BOARD" + std::to_string(i) + ".QWK");
  boards.push_back("MESSAGES.DAT");
  struct typed {
    int key;
    std::int64_t at_ms;
  };
  // The bar is followed through each key: "BOARD2" lands on BOARD2000, "BOARD29" on BOARD2900 and
  // "BOARD299" on BOARD2990. In the pause row 2000 - 10 is over type_ahead_ms, so 'M' is not added
  // to "BO". In the last row the first 'B' wraps round to BOARD1000 and the second, finding no
  // "BB", steps to BOARD1001.
  struct {
    const char* name;
    std::vector<typed> keys;
    std::string bar;
  } cases[] = {
      {"BOARD15 reaches BOARD1500", {{'B', 0}, {'O', 10}, {'A', 20}, {'R', 30}, {'D', 40}, {'1', 50}, {'5', 60}},
       "BOARD1500.QWK"},
      {"case ignored", {{'b', 0}, {'o', 100}, {'a', 200}, {'r', 300}, {'d', 400}, {'2', 500}, {'9', 600}, {'9', 700}},
       "BOARD2990.QWK"},
      {"a pause starts again", {{'B', 0}, {'O', 10}, {'M', 2000}}, "MESSAGES.DAT"},
      {"nothing spelt: the letter alone", {{'B', 0}, {'M', 10}}, "MESSAGES.DAT"},
      {"the same letter again moves on", {{'M', 0}, {'B', 5000}, {'B', 5010}}, "BOARD1001.QWK"},
  };
  for (const auto& c : cases) {
    pick_keys keys(boards, 1, 10);
    for (const typed& t : c.keys) EXPECT_EQ(keys.type(t.key, t.at_ms), list_outcome::open) << c.name;
    EXPECT_EQ(boards[static_cast<std::size_t>(keys.bar())], c.bar) << c.name;
  }
  pick_keys keys(boards, 1, 10);
  keys.type('B', 0);
  // Enter is not a search character, even 10 ms after one: it drops the typed text and chooses.
  EXPECT_EQ(keys.type(kb::key_enter, 10), list_outcome::chosen);
}

// The scroll arrows move the view a row; the bar stays where it is while
// it stays in view, and comes along at the edge.
TEST(pick_keys, scroll_moves_the_view_and_keeps_the_bar_in_it) {
  pick_keys keys(names(std::vector<char>(10, 'x')), 1, 4);
  // The view is already at the top, so nothing moves.
  keys.scroll(-1);
  EXPECT_EQ(keys.top_row(), 0);
  keys.scroll(1);
  EXPECT_EQ(keys.top_row(), 1);
  // Entry 0 has left the view, so the bar is taken along to the new first row.
  EXPECT_EQ(keys.bar(), 1);
  keys.scroll(100);
  // Ten entries less four visible rows leave 6 as the lowest view position.
  EXPECT_EQ(keys.top_row(), 6);
  EXPECT_EQ(keys.bar(), 6);
  keys.press(kb::key_end);
  keys.scroll(-3);
  EXPECT_EQ(keys.top_row(), 3);
  // End put the bar on 9. The view now shows entries 3 to 6, so the bar is pulled up to the last
  // of them.
  EXPECT_EQ(keys.bar(), 6);
}

// Enter, End and a letter have no entry to act on and leave the list open; only Esc gets out.
TEST(pick_keys, empty_list_only_cancels) {
  pick_keys keys({}, 1, 5);
  EXPECT_EQ(keys.press(kb::key_enter), list_outcome::open);
  EXPECT_EQ(keys.press(kb::key_end), list_outcome::open);
  EXPECT_EQ(keys.press('a'), list_outcome::open);
  EXPECT_EQ(keys.press(kb::key_esc), list_outcome::cancelled);
}

TEST(pick_layout, columns_that_fit_spread_evenly) {
  // 41 / 43 is 0, which is raised to one column.
  EXPECT_EQ(pick_columns(43, 41), 1);  // the conversion menu
  EXPECT_EQ(pick_columns(26, 13), 1);  // the source picker
  EXPECT_EQ(pick_columns(26, 200), 1);
  EXPECT_EQ(pick_columns(78, 10), 6);
  EXPECT_EQ(pick_columns(26, 10), 2);
  EXPECT_EQ(pick_column_starts(43, 41, 1), (std::vector<int>{1}));
  // The free width is 78 - 60 = 18, spread over 7 gaps of 2, so columns start 12 apart.
  EXPECT_EQ(pick_column_starts(78, 10, 6), (std::vector<int>{2, 14, 26, 38, 50, 62}));
  EXPECT_EQ(pick_column_starts(26, 10, 2), (std::vector<int>{2, 14}));
  // An entry as wide as the window leaves no gap, and its column starts at 0.
  EXPECT_EQ(pick_column_starts(26, 26, 1), (std::vector<int>{0}));
}

// There is no '0', so '1' is index 0, '9' is 8, 'A' is 9 and 'Z', the last of 35, is 34.
std::vector<char> node_chars() {
  const std::string alphabet = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  return std::vector<char>(alphabet.begin(), alphabet.end());
}

TEST(choice_keys, steps_stop_at_both_ends) {
  choice_keys keys(node_chars());
  EXPECT_EQ(keys.press(kb::key_up), list_outcome::open);
  EXPECT_EQ(keys.shown(), 0);
  // More steps than there are choices, to show that the end holds and does not wrap.
  for (int i = 0; i < 40; ++i) keys.press(kb::key_down);
  EXPECT_EQ(keys.shown(), 34);
  keys.press(kb::key_home);
  EXPECT_EQ(keys.shown(), 0);
  keys.press(kb::key_right);
  keys.press(kb::key_pgdn);
  EXPECT_EQ(keys.shown(), 2);
  keys.press(kb::key_left);
  keys.press(kb::key_pgup);
  EXPECT_EQ(keys.shown(), 0);
  keys.press(kb::key_end);
  EXPECT_EQ(keys.shown(), 34);
  EXPECT_EQ(keys.press('#'), list_outcome::open);
  EXPECT_EQ(keys.press(kb::key_enter), list_outcome::chosen);
  EXPECT_EQ(keys.shown(), 34);
  EXPECT_EQ(choice_keys({'D', 'A'}).press(kb::key_esc), list_outcome::cancelled);
}

TEST(choice_keys, a_typed_character_shows_its_choice_without_taking_it) {
  choice_keys nodes(node_chars());
  EXPECT_EQ(nodes.press('b'), list_outcome::open);
  EXPECT_EQ(nodes.shown(), 10);
  nodes.press('9');
  EXPECT_EQ(nodes.shown(), 8);
  nodes.press('#');  // no choice starts with it
  EXPECT_EQ(nodes.shown(), 8);
  // Two choices with the same letter: each press the next of them.
  choice_keys read({'N', 'A'});
  read.press('a');
  EXPECT_EQ(read.shown(), 1);
  // Only one choice starts with 'A', so the search comes full circle and stays on it.
  read.press('A');
  EXPECT_EQ(read.shown(), 1);
  // From index 0 the first 'a' reaches 2, and the next wraps round to 0, past the 'x'.
  choice_keys twins({'A', 'x', 'a'});
  twins.press('a');
  EXPECT_EQ(twins.shown(), 2);
  twins.press('a');
  EXPECT_EQ(twins.shown(), 0);
  EXPECT_EQ(twins.click(), list_outcome::chosen);
}

// A click moves the bar to an entry; a click on the bar chooses it.
TEST(pick_keys, clicks_move_the_bar_then_choose) {
  pick_keys keys(names(menu_first_chars()), 1, 6);
  EXPECT_EQ(keys.click(3), list_outcome::open);
  EXPECT_EQ(keys.bar(), 3);
  EXPECT_EQ(keys.click(3), list_outcome::chosen);
  EXPECT_EQ(keys.click(12), list_outcome::open);  // past the end: nothing
  EXPECT_EQ(keys.click(-1), list_outcome::open);
  EXPECT_EQ(keys.bar(), 3);
  EXPECT_EQ(keys.press(wheel_key(1)), list_outcome::open);
  EXPECT_EQ(keys.bar(), 4);
  keys.press(wheel_key(-1));
  keys.press(wheel_key(-1));
  EXPECT_EQ(keys.bar(), 2);
  EXPECT_EQ(wheel_key(0), 0);
  // The visible rows after scrolling down: row 0 shows entry 6.
  keys.press(kb::key_end);
  EXPECT_EQ(keys.entry_at(0, 0), 6);
  EXPECT_EQ(keys.entry_at(5, 0), 11);
  EXPECT_EQ(keys.entry_at(6, 0), -1);
  EXPECT_EQ(keys.entry_at(0, 1), -1);
  // Entry 9 is alone in row 3, so column 0 there holds it and column 1 gives -1.
  pick_keys columns(names(std::vector<char>(10, 'x')), 3, 4);
  EXPECT_EQ(columns.entry_at(3, 0), 9);
  EXPECT_EQ(columns.entry_at(3, 1), -1);  // the short last row
}

TEST(menu_keys, clicks_move_the_bar_then_choose) {
  menu_keys keys({'0', '1', '2', '3', '4'});
  EXPECT_EQ(keys.click(2), list_outcome::open);
  EXPECT_EQ(keys.bar(), 2);
  EXPECT_EQ(keys.click(2), list_outcome::chosen);
  EXPECT_EQ(keys.click(7), list_outcome::open);
  EXPECT_EQ(keys.bar(), 2);
  // Three turns up from item 2 pass 1 and 0 and end on 4.
  keys.press(wheel_key(-1));
  keys.press(wheel_key(-1));
  keys.press(wheel_key(-1));
  EXPECT_EQ(keys.bar(), 4);  // wraps as Up does
}

TEST(menu_keys, wraps_and_takes_hot_keys_at_once) {
  menu_keys keys({'0', '1', '2', '3', '4'});
  keys.press(kb::key_up);
  EXPECT_EQ(keys.bar(), 4);
  keys.press(kb::key_down);
  EXPECT_EQ(keys.bar(), 0);
  keys.press(kb::key_end);
  EXPECT_EQ(keys.bar(), 4);
  keys.press(kb::key_home);
  EXPECT_EQ(keys.bar(), 0);
  // No item has this hot key, so the menu stays open.
  EXPECT_EQ(keys.press('9'), list_outcome::open);
  EXPECT_EQ(keys.press('3'), list_outcome::chosen);
  EXPECT_EQ(keys.bar(), 3);
  // Case is ignored on both sides: 'b' chooses the item stored as 'B'.
  menu_keys letters({'a', 'B'});
  EXPECT_EQ(letters.press('b'), list_outcome::chosen);
  EXPECT_EQ(letters.bar(), 1);
  EXPECT_EQ(menu_keys({'0'}).press(kb::key_esc), list_outcome::cancelled);
}

}  // namespace
}  // namespace dov::frontend
