// How the three kinds of list of the dialogs take keys: pure state
// machines, so the rules can be tested without a screen.
#pragma once

#include <string>
#include <vector>

namespace dov::frontend {

enum class list_outcome { open, chosen, cancelled };

// Vertical pick list: entries in reading order over `columns` columns,
// `page_rows` rows of entries visible at a time.
class pick_keys {
 public:
  // `first_chars`: each entry's first character as shown (0 for none).
  pick_keys(std::vector<char> first_chars, int columns, int page_rows);

  // Up/Down one row of entries, PgUp/PgDn one page, Home/End, Left/Right
  // one entry, never wrapping; a character key moves to the next entry
  // starting with it (case ignored, the search going on from the top);
  // Enter chooses, Esc cancels.
  list_outcome press(int key);

  int bar() const { return bar_; }
  int top_row() const { return top_row_; }  // first visible row of entries
  int columns() const { return columns_; }
  int entry_rows() const;

 private:
  void move_to(int index);

  std::vector<char> first_chars_;
  int columns_, page_rows_;
  int bar_ = 0, top_row_ = 0;
};

// One-cell choice: one of `count` choices shown at a time.
class choice_keys {
 public:
  explicit choice_keys(int count) : count_(count) {}
  // Up, Left and PgUp step back, Down, Right and PgDn forward, Home and End
  // go to the first and the last, all stopping at the ends; Enter takes the
  // one shown, Esc cancels.
  list_outcome press(int key);
  int shown() const { return shown_; }

 private:
  int count_;
  int shown_ = 0;
};

// Menu with hot keys: Up and Down wrap around, Home and End, Enter, a hot
// key (case ignored) chooses its item at once, Esc cancels.
class menu_keys {
 public:
  explicit menu_keys(std::vector<char> hot_keys) : hot_keys_(std::move(hot_keys)) {}
  list_outcome press(int key);
  int bar() const { return bar_; }

 private:
  std::vector<char> hot_keys_;
  int bar_ = 0;
};

// Pick-list columns: (interior width - 2) / (longest + 2), at least one.
int pick_columns(int interior_width, int longest);
// Where each column starts: the free width spread evenly before, between
// and after the columns.
std::vector<int> pick_column_starts(int interior_width, int longest, int columns);

}  // namespace dov::frontend
