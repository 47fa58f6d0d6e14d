#include "frontend/lists.h"

#include <algorithm>

#include "common/window.h"
#include "frontend/list_keys.h"
#include "platform/keyboard.h"

namespace dov::frontend {
namespace {

constexpr std::uint8_t up_arrow = 0x18, down_arrow = 0x19;
constexpr int min_rows_for_arrows = 4;

std::string padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

void draw_pick_list(const pick_keys& keys, const std::vector<std::string>& entries, const std::vector<int>& starts,
                    int width, const pick_list_spec& spec) {
  win::clear();
  const int n = static_cast<int>(entries.size());
  for (int r = 0; r < win::rows(); ++r)
    for (int c = 0; c < keys.columns(); ++c) {
      const int i = (keys.top_row() + r) * keys.columns() + c;
      if (i >= n) break;
      win::put_text(r, starts[static_cast<std::size_t>(c)], padded(entries[static_cast<std::size_t>(i)], static_cast<std::size_t>(width)),
                    i == keys.bar() ? spec.bar_attr : spec.entry_attr);
    }
}

}  // namespace

int run_pick_list(const pick_list_spec& spec, const std::vector<std::string>& entries) {
  if (!win::open(spec.top, spec.left, spec.bottom, spec.right, win::border_style::double_top, spec.border_attr,
                 spec.entry_attr))
    return list_failed;
  if (!spec.title.empty()) win::title(spec.title);
  if (spec.bottom - spec.top + 1 >= min_rows_for_arrows) {
    win::put_text_at(spec.top + 1, spec.right, std::string(1, static_cast<char>(up_arrow)), spec.border_attr);
    win::put_text_at(spec.bottom - 1, spec.right, std::string(1, static_cast<char>(down_arrow)), spec.border_attr);
  }
  std::size_t longest = 0;
  std::vector<char> first_chars;
  for (const std::string& e : entries) {
    longest = std::max(longest, e.size());
    first_chars.push_back(e.empty() ? '\0' : e[0]);
  }
  const int interior = win::columns();
  const int width = std::min(static_cast<int>(longest), interior);
  const int columns = pick_columns(interior, static_cast<int>(longest));
  const std::vector<int> starts = pick_column_starts(interior, width, columns);
  pick_keys keys(std::move(first_chars), columns, win::rows());
  for (;;) {
    draw_pick_list(keys, entries, starts, width, spec);
    const list_outcome outcome = keys.press(keyboard::read_key());
    if (outcome == list_outcome::open) continue;
    win::close();
    return outcome == list_outcome::chosen ? keys.bar() : list_cancelled;
  }
}

int run_choice(int row, int col, const std::vector<std::string>& choices, std::uint8_t attr) {
  std::size_t width = 1;
  for (const std::string& c : choices) width = std::max(width, c.size());
  if (choices.empty() ||
      !win::open(row, col, row, col + static_cast<int>(width) - 1, win::border_style::none, attr, attr))
    return list_failed;
  choice_keys keys(static_cast<int>(choices.size()));
  for (;;) {
    win::put_text(0, 0, padded(choices[static_cast<std::size_t>(keys.shown())], width), attr);
    const list_outcome outcome = keys.press(keyboard::read_key());
    if (outcome == list_outcome::open) continue;
    win::close();
    if (outcome == list_outcome::cancelled) return list_cancelled;
    win::put_text_at(row, col, padded(choices[static_cast<std::size_t>(keys.shown())], width), attr);
    return keys.shown();
  }
}

int run_menu(const std::vector<menu_item>& items, std::uint8_t item_attr, std::uint8_t hot_attr,
             std::uint8_t bar_attr) {
  if (items.empty()) return list_failed;
  std::vector<char> hot_keys;
  for (const menu_item& item : items) hot_keys.push_back(item.hot_key);
  menu_keys keys(hot_keys);
  for (;;) {
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const menu_item& item = items[static_cast<std::size_t>(i)];
      const bool on_bar = i == keys.bar();
      win::put_text(item.row, item.col, item.text, on_bar ? bar_attr : item_attr);
      const std::size_t hot = item.text.find(item.hot_key);
      if (!on_bar && hot != std::string::npos)
        win::put_char(item.row, item.col + static_cast<int>(hot), static_cast<std::uint8_t>(item.hot_key), hot_attr);
    }
    const list_outcome outcome = keys.press(keyboard::read_key());
    if (outcome == list_outcome::open) continue;
    return outcome == list_outcome::chosen ? keys.bar() : list_cancelled;
  }
}

}  // namespace dov::frontend
