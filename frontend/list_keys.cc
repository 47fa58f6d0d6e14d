/*
 * Keeps the bar and view positions of three kinds of list and turns keys and clicks into open,
 * chosen or cancelled. A caller feeds in one input at a time, reads the position back to draw, and
 * stops once the outcome is no longer open. In the pick list, bar moves by key or click go through
 * move_to, which pulls the view along, while scroll moves the view and pulls the bar along.
 * Character searches in the pick list and the choice share next_starting_with; the menu matches
 * its hot keys itself.
 */
#include "frontend/list_keys.h"

#include <algorithm>

#include "frontend/text.h"
#include "platform/keyboard.h"

namespace dov::frontend {
namespace kb = dov::keyboard;

// Both sizes are raised to at least 1, since the row arithmetic divides by columns_.
pick_keys::pick_keys(std::vector<std::string> names, int columns, int page_rows)
    : names_(std::move(names)), columns_(std::max(columns, 1)), page_rows_(std::max(page_rows, 1)) {
  // Reads names_, as the parameter has been moved from. An empty name gets '\0', which no key can
  // match because next_starting_with refuses key 0.
  for (const std::string& n : names_) first_chars_.push_back(n.empty() ? '\0' : n[0]);
}

// Begins at the bar itself, so a growing prefix stays on the current entry while that still fits.
// An empty list gives -1.
int pick_keys::starting_with(const std::string& prefix) const {
  const int n = static_cast<int>(names_.size());
  for (int step = 0; step < n; ++step) {
    const int i = (bar_ + step) % n;
    const std::string& name = names_[static_cast<std::size_t>(i)];
    if (name.size() < prefix.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < prefix.size() && same; ++k) same = ascii_upper(name[k]) == ascii_upper(prefix[k]);
    if (same) return i;
  }
  return -1;
}

list_outcome pick_keys::type(int key, std::int64_t now_ms) {
  const bool character = key > 0 && key < 256 && key != kb::key_enter && key != kb::key_esc &&
                         key != kb::key_tab && key != kb::key_backspace;
  if (!character) {
    typed_.clear();
    return press(key);
  }
  // The pause is measured from the previous character, not from the first, so a long name may take
  // longer than type_ahead_ms in all.
  const bool goes_on = !typed_.empty() && now_ms - last_typed_ms_ < type_ahead_ms;
  last_typed_ms_ = now_ms;
  if (goes_on) {
    const std::string longer = typed_ + static_cast<char>(key);
    if (const int i = starting_with(longer); i >= 0) {
      typed_ = longer;
      move_to(i);
      return list_outcome::open;
    }
  }
  // Starts a new search with this character. With the bar on BOARD1000, a second quick 'B' finds
  // no "BB", so press() moves on to BOARD1001.
  typed_.assign(1, static_cast<char>(key));
  return press(key);
}

// With 10 entries in one column and 4 rows, `most` is 6, so scroll(100) puts the view at 6 and a
// bar above it on entry 6. The bar keeps its column, except where a short last row has no entry
// there.
void pick_keys::scroll(int rows) {
  const int most = std::max(entry_rows() - page_rows_, 0);
  top_row_ = std::clamp(top_row_ + rows, 0, most);
  const int row = bar_ / columns_, column = bar_ % columns_;
  const int last = std::max(static_cast<int>(first_chars_.size()) - 1, 0);
  if (row < top_row_) bar_ = std::min(top_row_ * columns_ + column, last);
  if (row >= top_row_ + page_rows_) bar_ = std::min((top_row_ + page_rows_ - 1) * columns_ + column, last);
}

int pick_keys::entry_rows() const {
  const int n = static_cast<int>(first_chars_.size());
  // Rounds up, so a partly filled row counts: 10 entries in 3 columns make 12 / 3 = 4 rows.
  return (n + columns_ - 1) / columns_;
}

// Moves the view no further than needed. With 6 rows in one column, going from the top to entry 7
// sets top_row_ to 7 - 6 + 1 = 2.
void pick_keys::move_to(int index) {
  const int last = static_cast<int>(first_chars_.size()) - 1;
  bar_ = std::clamp(index, 0, std::max(last, 0));
  const int row = bar_ / columns_;
  if (row < top_row_) top_row_ = row;
  if (row >= top_row_ + page_rows_) top_row_ = row - page_rows_ + 1;
}

list_outcome pick_keys::press(int key) {
  const int n = static_cast<int>(first_chars_.size());
  if (key == kb::key_esc) return list_outcome::cancelled;
  // Stands after Esc and before Enter: an empty list can be cancelled but has nothing to choose,
  // and the code below needs at least one entry.
  if (n == 0) return list_outcome::open;
  if (key == kb::key_enter) return list_outcome::chosen;
  const int last = n - 1;
  const int row = bar_ / columns_, last_row = last / columns_;
  switch (key) {
    case kb::key_up:
      if (row > 0) move_to(bar_ - columns_);
      break;
    case kb::key_down:
      // On the row above a short last row the entry below may be missing:
      // the bar goes to the last entry then.
      if (row < last_row) move_to(std::min(bar_ + columns_, last));
      break;
    case kb::key_pgup:
      // With less than a page above, the bar goes to the first row but keeps its column.
      move_to(row >= page_rows_ ? bar_ - page_rows_ * columns_ : bar_ % columns_);
      break;
    case kb::key_pgdn:
      move_to(std::min(bar_ + page_rows_ * columns_, last));
      break;
    case kb::key_home: move_to(0); break;
    case kb::key_end: move_to(last); break;
    case kb::key_left: move_to(bar_ - 1); break;
    case kb::key_right: move_to(bar_ + 1); break;
    default:
      if (const int i = next_starting_with(first_chars_, bar_, key); i >= 0) move_to(i);
      break;
  }
  return list_outcome::open;
}

list_outcome pick_keys::click(int index) {
  if (index < 0 || index >= static_cast<int>(first_chars_.size())) return list_outcome::open;
  if (index == bar_) return list_outcome::chosen;
  move_to(index);
  return list_outcome::open;
}

int pick_keys::entry_at(int visible_row, int column) const {
  if (visible_row < 0 || visible_row >= page_rows_ || column < 0 || column >= columns_) return -1;
  const int i = (top_row_ + visible_row) * columns_ + column;
  return i < static_cast<int>(first_chars_.size()) ? i : -1;
}

list_outcome choice_keys::press(int key) {
  switch (key) {
    case kb::key_esc: return list_outcome::cancelled;
    case kb::key_enter: return list_outcome::chosen;
    case kb::key_up: case kb::key_left: case kb::key_pgup:
      if (shown_ > 0) --shown_;
      break;
    case kb::key_down: case kb::key_right: case kb::key_pgdn:
      // With no choices count() - 1 is -1, so shown_ stays at 0.
      if (shown_ < count() - 1) ++shown_;
      break;
    case kb::key_home: shown_ = 0; break;
    case kb::key_end: shown_ = std::max(count() - 1, 0); break;
    default:
      if (const int i = next_starting_with(first_chars_, shown_, key); i >= 0) shown_ = i;
      break;
  }
  return list_outcome::open;
}

list_outcome menu_keys::press(int key) {
  const int n = static_cast<int>(hot_keys_.size());
  switch (key) {
    case kb::key_esc: return list_outcome::cancelled;
    case kb::key_enter: return n > 0 ? list_outcome::chosen : list_outcome::open;
    // Adding n before the remainder keeps it from going negative: from item 0 of 5, (0 + 4) % 5 =
    // 4.
    case kb::key_up: if (n > 0) bar_ = (bar_ + n - 1) % n; break;
    case kb::key_down: if (n > 0) bar_ = (bar_ + 1) % n; break;
    case kb::key_home: bar_ = 0; break;
    case kb::key_end: bar_ = std::max(n - 1, 0); break;
    default:
      if (key > 0 && key < 256)
        for (int i = 0; i < n; ++i)
          if (ascii_upper(hot_keys_[static_cast<std::size_t>(i)]) == ascii_upper(static_cast<char>(key))) {
            bar_ = i;
            return list_outcome::chosen;
          }
      break;
  }
  return list_outcome::open;
}

list_outcome menu_keys::click(int index) {
  if (index < 0 || index >= static_cast<int>(hot_keys_.size())) return list_outcome::open;
  if (index == bar_) return list_outcome::chosen;
  bar_ = index;
  return list_outcome::open;
}

int wheel_key(int turn) { return turn < 0 ? kb::key_up : turn > 0 ? kb::key_down : 0; }

int next_starting_with(const std::vector<char>& chars, int from, int key) {
  if (key <= 0 || key >= 256) return -1;
  const int n = static_cast<int>(chars.size());
  const char wanted = ascii_upper(static_cast<char>(key));
  for (int step = 1; step <= n; ++step) {
    // The second remainder brings a negative `from` into range. At step n the search is back at
    // `from`, so a sole match finds itself.
    const int i = ((from + step) % n + n) % n;
    if (ascii_upper(chars[static_cast<std::size_t>(i)]) == wanted) return i;
  }
  return -1;
}

int pick_columns(int interior_width, int longest) {
  // Width 78 and longest 10 give 76 / 12 = 6 columns. An entry wider than the window gives 0,
  // raised to 1.
  return std::max((interior_width - 2) / (std::max(longest, 0) + 2), 1);
}

std::vector<int> pick_column_starts(int interior_width, int longest, int columns) {
  // There is one gap more than there are columns: (78 - 60) / 7 = 2, so starts run 2, 14, 26 and
  // so on. What the division leaves over stays at the right edge.
  const int gap = std::max((interior_width - columns * longest) / (columns + 1), 0);
  std::vector<int> starts;
  for (int i = 0; i < columns; ++i) starts.push_back(gap + i * (longest + gap));
  return starts;
}

}  // namespace dov::frontend
