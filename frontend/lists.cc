/*
 * Runs the lists on screen: each function draws, waits for one input, hands it to the matching
 * state machine from list_keys, and repeats until an entry is chosen or the list is cancelled. The
 * state machine holds the position; the code here translates between screen cells and entries. The
 * result is the index chosen, list_cancelled or list_failed. run_pick_list and run_choice open and
 * close their own window, while run_menu draws in the window that is already open.
 */
#include "frontend/lists.h"

#include <algorithm>
#include <chrono>

#include "common/window.h"
#include "frontend/list_keys.h"
#include "frontend/status_row.h"
#include "platform/keyboard.h"

namespace dov::frontend {
namespace {

constexpr std::uint8_t up_arrow = 0x18, down_arrow = 0x19;
// Counted with both borders. With 3 rows, top + 1 and bottom - 1 would be the same cell, and the
// two arrows would overwrite each other.
constexpr int min_rows_for_arrows = 4;

// What a list is told: a key, or a left click or a turn of the wheel at a
// screen cell.
struct list_input {
  enum class kind { key, click, wheel } what = kind::key;
  int key = 0;
  int row = 0, col = 0;
};

// The mouse is on while the list waits for input and off once it has its
// answer; every way out of the program switches it off too.
class mouse_while_listing {
 public:
  mouse_while_listing() { keyboard::want_mouse(true); }
  ~mouse_while_listing() { keyboard::want_mouse(false); }
  // Not copyable, since a copy's destructor would switch the mouse off while the list still waits.
  mouse_while_listing(const mouse_while_listing&) = delete;
  mouse_while_listing& operator=(const mouse_while_listing&) = delete;
};

list_input next_input() {
  constexpr int left_button = 1;
  for (;;) {
    const keyboard::event e = keyboard::next_event();
    // Shift-Up moves the bar as Up does.
    if (e.kind == keyboard::event_kind::key) return {list_input::kind::key, keyboard::unshifted(e.key), 0, 0};
    // A wheel turn leaves here as an Up or Down key, so the lists need no wheel handling of their
    // own.
    if (e.wheel != 0) return {list_input::kind::key, wheel_key(e.wheel), e.row, e.column};
    // Both tests are needed: a release also changes the button but no longer has it down. Events
    // that match nothing are dropped and the wait goes on.
    if ((e.changed & left_button) && (e.buttons & left_button)) return {list_input::kind::click, 0, e.row, e.column};
  }
}

void draw_pick_list(const pick_keys& keys, const std::vector<std::string>& entries, const std::vector<int>& starts,
                    int width, const pick_list_spec& spec) {
  win::clear();
  const int n = static_cast<int>(entries.size());
  for (int r = 0; r < win::rows(); ++r)
    for (int c = 0; c < keys.columns(); ++c) {
      const int i = (keys.top_row() + r) * keys.columns() + c;
      // Entries run in reading order, so once one is past the end the rest of the row is too.
      if (i >= n) break;
      // `dimmed` may be shorter than the entries; those beyond it count as not dimmed. The bar's
      // colour wins over dimming.
      const bool dim = static_cast<std::size_t>(i) < spec.dimmed.size() && spec.dimmed[static_cast<std::size_t>(i)];
      win::put_text(r, starts[static_cast<std::size_t>(c)],
                    fitted_entry(entries[static_cast<std::size_t>(i)], static_cast<std::size_t>(width)),
                    i == keys.bar() ? spec.bar_attr : dim ? spec.dim_attr : spec.entry_attr);
    }
}

// The entry under a screen cell of the pick list's window, or -1.
int entry_under(const pick_keys& keys, const pick_list_spec& spec, const std::vector<int>& starts, int width,
                int row, int col) {
  // The border takes one cell, so the interior starts at left + 1 and top + 1. A click in a gap
  // between columns gives -1, which click() ignores.
  const int inner_col = col - (spec.left + 1);
  for (int c = 0; c < keys.columns(); ++c) {
    const int start = starts[static_cast<std::size_t>(c)];
    if (inner_col >= start && inner_col < start + width) return keys.entry_at(row - (spec.top + 1), c);
  }
  return -1;
}

// The prompt's place shows `notice` until the next input, then what it showed before.
class status_notice {
 public:
  explicit status_notice(const std::string& notice) {
    // With no notice the prompt is left alone, and take_down() then does nothing either.
    if (notice.empty()) return;
    before_ = shown_prompt();
    show_prompt(notice);
    shown_ = true;
  }
  void take_down() {
    if (shown_) show_prompt(before_);
    shown_ = false;
  }

 private:
  std::string before_;
  bool shown_ = false;
};

}  // namespace

// The result has exactly `width` characters, so redrawing covers what stood there before. A longer
// text gives up its last visible character to cut_mark; width 0 gives "".
std::string fitted_entry(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text + std::string(width - text.size(), ' ');
  std::string out = text.substr(0, width);
  if (!out.empty()) out.back() = cut_mark;
  return out;
}

int run_pick_list(const pick_list_spec& spec, const std::vector<std::string>& entries) {
  if (!win::open(spec.top, spec.left, spec.bottom, spec.right, win::border_style::double_top, spec.border_attr,
                 spec.entry_attr))
    return list_failed;
  if (!spec.title.empty()) win::title(spec.title);
  if (spec.bottom - spec.top + 1 >= min_rows_for_arrows) {
    win::put_text_at(spec.top + 1, spec.right, std::string(1, static_cast<char>(up_arrow)), spec.border_attr);
    win::put_text_at(spec.bottom - 1, spec.right, std::string(1, static_cast<char>(down_arrow)), spec.border_attr);
  }
  const bool arrows = spec.bottom - spec.top + 1 >= min_rows_for_arrows;
  std::size_t longest = 0;
  for (const std::string& e : entries) longest = std::max(longest, e.size());
  const int interior = win::columns();
  // The width is capped at the interior but the column count uses the full length. In 26 cells a
  // longest entry of 200 gives one column of 26, starting at 0.
  const int width = std::min(static_cast<int>(longest), interior);
  const int columns = pick_columns(interior, static_cast<int>(longest));
  const std::vector<int> starts = pick_column_starts(interior, width, columns);
  pick_keys keys(entries, columns, win::rows());
  // Walks to the start entry by key, so the view scrolls along and a start past the end stops on
  // the last entry.
  for (int i = 0; i < spec.start; ++i) keys.press(keyboard::key_right);
  status_notice notice(spec.notice);
  const mouse_while_listing mouse;
  for (;;) {
    draw_pick_list(keys, entries, starts, width, spec);
    const list_input in = next_input();
    // Comes before the input is acted on, so even a click that hits nothing clears the notice.
    notice.take_down();
    list_outcome outcome = list_outcome::open;
    if (in.what != list_input::kind::click) {
      // A steady clock, because type() compares times and a change of the system time must not
      // stretch or cut the pause.
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      outcome = keys.type(in.key, std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    } else if (arrows && in.col == spec.right && (in.row == spec.top + 1 || in.row == spec.bottom - 1)) {
      // An arrow moves the view by one row and leaves the outcome open, so it cannot choose an
      // entry.
      keys.scroll(in.row == spec.top + 1 ? -1 : 1);
    } else {
      outcome = keys.click(entry_under(keys, spec, starts, width, in.row, in.col));
    }
    if (outcome == list_outcome::open) continue;
    win::close();
    return outcome == list_outcome::chosen ? keys.bar() : list_cancelled;
  }
}

int run_choice(int row, int col, const std::vector<std::string>& choices, std::uint8_t attr) {
  // Starts at 1 so that the window has a column even if the choices are all empty strings.
  std::size_t width = 1;
  std::vector<char> first_chars;
  for (const std::string& c : choices) {
    width = std::max(width, c.size());
    const std::size_t first = c.find_first_not_of(' ');
    // Leading blanks are skipped, so a padded choice is found by its first visible character. A
    // blank choice gets '\0', which no key matches.
    first_chars.push_back(first == std::string::npos ? '\0' : c[first]);
  }
  if (choices.empty() ||
      !win::open(row, col, row, col + static_cast<int>(width) - 1, win::border_style::none, attr, attr))
    return list_failed;
  choice_keys keys(std::move(first_chars));
  const mouse_while_listing mouse;
  for (;;) {
    win::put_text(0, 0, fitted_entry(choices[static_cast<std::size_t>(keys.shown())], width), attr);
    const list_input in = next_input();
    // Compared in screen cells, as the window has no border and starts at row and col. Clicks
    // elsewhere leave the choice open.
    const bool on_cell = in.row == row && in.col >= col && in.col < col + static_cast<int>(width);
    const list_outcome outcome = in.what != list_input::kind::click ? keys.press(in.key)
                                 : on_cell                          ? keys.click()
                                                                    : list_outcome::open;
    if (outcome == list_outcome::open) continue;
    win::close();
    if (outcome == list_outcome::cancelled) return list_cancelled;
    // Written straight to the screen after the window is closed, so the choice taken stays
    // visible. A cancelled choice leaves nothing behind.
    win::put_text_at(row, col, fitted_entry(choices[static_cast<std::size_t>(keys.shown())], width), attr);
    return keys.shown();
  }
}

int run_menu(const std::vector<menu_item>& items, std::uint8_t item_attr, std::uint8_t hot_attr,
             std::uint8_t bar_attr) {
  if (items.empty()) return list_failed;
  std::vector<char> hot_keys;
  for (const menu_item& item : items) hot_keys.push_back(item.hot_key);
  menu_keys keys(hot_keys);
  // Items stand at window positions; clicks come at screen cells.
  const int window_row = win::first_screen_row();
  const int window_col = win::first_screen_col();
  const mouse_while_listing mouse;
  for (;;) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const menu_item& item = items[static_cast<std::size_t>(i)];
      const bool on_bar = i == keys.bar();
      win::put_text(item.row, item.col, item.text, on_bar ? bar_attr : item_attr);
      // The first exact match is highlighted. If the text lacks the hot key, nothing is, but the
      // key still works. The bar's item keeps one colour throughout.
      const std::size_t hot = item.text.find(item.hot_key);
      if (!on_bar && hot != std::string::npos)
        win::put_char(item.row, item.col + static_cast<int>(hot), static_cast<std::uint8_t>(item.hot_key), hot_attr);
    }
    const list_input in = next_input();
    list_outcome outcome = list_outcome::open;
    if (in.what == list_input::kind::click) {
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const menu_item& item = items[static_cast<std::size_t>(i)];
        const int left = window_col + item.col;
        // Only the cells of the text itself count as the item; a click beside it changes nothing.
        if (in.row == window_row + item.row && in.col >= left && in.col < left + static_cast<int>(item.text.size()))
          outcome = keys.click(i);
      }
    } else {
      outcome = keys.press(in.key);
    }
    if (outcome == list_outcome::open) continue;
    return outcome == list_outcome::chosen ? keys.bar() : list_cancelled;
  }
}

}  // namespace dov::frontend
