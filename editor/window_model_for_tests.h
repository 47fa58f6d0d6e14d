// What the editing window must show for the engine's state, for the
// property test and the fuzz target of the window: each redraw, however
// little it draws, must leave the window equal to this.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "editor/gap_buffer.h"
#include "editor/library.h"

namespace dov::kwil {

// The display lines from `row` lines above the cursor's down, each padded
// to the width, the marked block highlighted, blank rows below the text.
inline std::vector<std::vector<screen_cell>> expected_window(const edit_state& s, const library& lib) {
  const std::uint8_t normal = lib.colour(colour_slot::normal);
  const std::uint8_t high = lib.colour(colour_slot::highlight);
  text_offset top = s.line_start;
  for (std::int32_t i = 0; i < s.row && top > 0; ++i) top = line_start_of(s, top - 1);
  text_offset from = 0, to = 0;
  if (s.mark_on) {
    from = std::min(mark_offset(s), cursor(s));
    to = std::max(mark_offset(s), cursor(s));
  }
  std::vector<std::vector<screen_cell>> rows;
  text_offset line = top;
  bool more = true;
  for (int r = 0; r <= s.last_row; ++r) {
    std::vector<screen_cell> row(s.text_width, screen_cell{' ', normal});
    if (more) {
      const text_offset next = next_line_start(s, line);
      text_offset end = next == no_position ? text_length(s) : next;
      if (next != no_position && is_break(char_at(s, end - 1))) --end;
      for (text_offset p = line; p < end; ++p)
        row[p - line] = screen_cell{char_at(s, p), (p >= from && p < to) ? high : normal};
      if (next == no_position) more = false;
      else line = next;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The first cell of the window `handle` that differs from
// expected_window, as "row R column C", or the cursor when it stands
// elsewhere; "" when all agree.
inline std::string window_difference(const edit_state& s, const library& lib, int handle) {
  const window_place p = lib.window_at(handle);
  const auto want = expected_window(s, lib);
  for (int r = 0; r <= s.last_row; ++r)
    for (int c = 0; c < s.text_width; ++c)
      if (!(lib.cell(p.top + r, p.left + c) == want[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]))
        return "row " + std::to_string(r) + " column " + std::to_string(c);
  if (lib.cursor_row() != p.top + s.row || lib.cursor_column() != p.left + s.column) return "the cursor";
  return "";
}

}  // namespace dov::kwil
