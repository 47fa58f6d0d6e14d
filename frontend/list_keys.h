// How the three kinds of list of the dialogs take keys: pure state
// machines, so the rules can be tested without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dov::frontend {

enum class list_outcome { open, chosen, cancelled };

// Vertical pick list: entries in reading order over `columns` columns,
// `page_rows` rows of entries visible at a time.
class pick_keys {
 public:
  // `names`: each entry as shown.
  pick_keys(std::vector<std::string> names, int columns, int page_rows);

  // Up/Down one row of entries, PgUp/PgDn one page, Home/End, Left/Right
  // one entry, never wrapping; a character key moves to the next entry
  // starting with it (case ignored, the search going on from the top);
  // Enter chooses, Esc cancels.
  list_outcome press(int key);
  // As press(), except that characters typed within type_ahead_ms of each
  // other search by what they spell: the bar goes to the first entry from
  // it on (going on from the top) that starts with them, case ignored
  // (BOARD15 reaches BOARD1500). When none does, the last character counts
  // alone, as with press(). `now_ms` is the time of the key.
  list_outcome type(int key, std::int64_t now_ms);
  static constexpr std::int64_t type_ahead_ms = 1000;
  // The view moves `rows` rows of entries (up when negative), stopping at
  // the ends; the bar comes along where it would leave the view.
  void scroll(int rows);
  // A left click on entry `index`: the bar moves there, or, when it is
  // there already, the entry is chosen.
  list_outcome click(int index);
  // The entry shown at `visible_row` of the window and `column` of the
  // layout, or -1 when that place holds none.
  int entry_at(int visible_row, int column) const;

  int bar() const { return bar_; }
  int top_row() const { return top_row_; }  // first visible row of entries
  int columns() const { return columns_; }
  int entry_rows() const;

 private:
  void move_to(int index);
  // The first entry from the bar on (wrapping) that starts with `prefix`, or -1.
  int starting_with(const std::string& prefix) const;

  std::vector<std::string> names_;
  std::vector<char> first_chars_;
  int columns_, page_rows_;
  int bar_ = 0, top_row_ = 0;
  std::string typed_;                 // the characters of the search so far
  std::int64_t last_typed_ms_ = 0;
};

// One-cell choice: one of several choices shown at a time.
class choice_keys {
 public:
  // `first_chars`: each choice's first character other than a blank.
  explicit choice_keys(std::vector<char> first_chars) : first_chars_(std::move(first_chars)) {}
  // Up, Left and PgUp step back, Down, Right and PgDn forward, Home and End
  // go to the first and the last, all stopping at the ends; a choice's
  // character (case ignored) shows the next choice after the one shown
  // that starts with it; Enter takes the one shown, Esc cancels.
  list_outcome press(int key);
  // A left click on the cell takes the choice shown.
  list_outcome click() { return list_outcome::chosen; }
  int shown() const { return shown_; }

 private:
  int count() const { return static_cast<int>(first_chars_.size()); }

  std::vector<char> first_chars_;
  int shown_ = 0;
};

// Menu with hot keys: Up and Down wrap around, Home and End, Enter, a hot
// key (case ignored) chooses its item at once, Esc cancels.
class menu_keys {
 public:
  explicit menu_keys(std::vector<char> hot_keys) : hot_keys_(std::move(hot_keys)) {}
  list_outcome press(int key);
  // A left click on item `index` moves the bar there, or chooses it when
  // the bar is on it.
  list_outcome click(int index);
  int bar() const { return bar_; }

 private:
  std::vector<char> hot_keys_;
  int bar_ = 0;
};

// The key a turn of the mouse wheel stands for in every list: Up for a
// turn up (-1), Down for a turn down (1), 0 (no key) otherwise.
int wheel_key(int turn);

// The next entry after `from` (wrapping round, `from` itself last) whose
// character in `chars` is `key`, case ignored; -1 when none is.
int next_starting_with(const std::vector<char>& chars, int from, int key);

// Pick-list columns: (interior width - 2) / (longest + 2), at least one.
int pick_columns(int interior_width, int longest);
// Where each column starts: the free width spread evenly before, between
// and after the columns.
std::vector<int> pick_column_starts(int interior_width, int longest, int columns);

}  // namespace dov::frontend
