// The three kinds of list on the screen: a vertical pick list in a framed
// window of its own, a one-cell choice, a menu with hot keys in the active
// window. Keys come from the keyboard; the rules are in list_keys.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dov::frontend {

constexpr int list_cancelled = -1;  // Esc
constexpr int list_failed = -2;     // the window could not be opened

// Shown at the end of an entry cut to fit its column.
constexpr char cut_mark = '\xAF';  // '»'

struct pick_list_spec {
  int top, left, bottom, right;  // the window, border included
  std::uint8_t border_attr, entry_attr, bar_attr;
  std::string title;             // "" for none; centred in the top border
  int start = 0;                 // the entry the bar starts on
  std::string notice;            // "" for none; in the prompt's place until the first key
  std::vector<bool> dimmed;       // entries shown in dim_attr (off the bar); may be shorter
  std::uint8_t dim_attr = 0x08;
};

// The chosen entry's index, list_cancelled or list_failed. The window is
// closed when the list ends. Every list takes the mouse while it waits: a
// left click moves the bar to an entry or, on the bar, chooses it; the
// wheel moves the bar as Up and Down; a click on the scroll arrows of the
// border scrolls the view a row. Characters typed within a second of each
// other search by what they spell (pick_keys::type).
int run_pick_list(const pick_list_spec& spec, const std::vector<std::string>& entries);

// `text` in exactly `width` cells: padded with blanks, or cut with
// cut_mark in its last cell.
std::string fitted_entry(const std::string& text, std::size_t width);

// A one-cell choice at screen row `row`, column `col`; the choice taken is
// written there afterwards and stays.
int run_choice(int row, int col, const std::vector<std::string>& choices, std::uint8_t attr);

struct menu_item {
  int row, col;  // in the active window
  std::string text;
  char hot_key;
};
// The menu's bar starts on item 0.
int run_menu(const std::vector<menu_item>& items, std::uint8_t item_attr, std::uint8_t hot_attr,
             std::uint8_t bar_attr);

}  // namespace dov::frontend
