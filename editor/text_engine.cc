#include "editor/text_engine.h"

#include <algorithm>

namespace dov::kwil {

namespace {

edit_state* current = nullptr;

// Counts the display lines that start after `from` (a line start) up to
// and including `to`, and gives the start of the last of them (or `from`).
position walk_lines(const edit_state& s, position from, position to, std::int32_t& lines) {
  position ls = from;
  lines = 0;
  for (position p = from; p < to; ++p) {
    if (is_break(char_at(s, p)) || p + 1 - ls == s.text_width) {
      ls = p + 1;
      ++lines;
    }
  }
  return ls;
}

// Start of the display line before the one starting at `start` (> 0):
// a line that ended without a break was a full one.
position previous_line_start(const edit_state& s, position start) {
  if (!is_break(char_at(s, start - 1)) && start >= s.text_width) return start - s.text_width;
  return line_start_of(s, start - 1);
}

// Puts the cursor at text offset `target`, moving the gap over the
// characters passed, with row, column and line_start following the
// display lines crossed.
void move_cursor_to(edit_state& s, position target) {
  const position cur = cursor(s);
  std::int32_t lines = 0;
  if (target > cur) {
    s.line_start = walk_lines(s, s.line_start, target, lines);
    s.row += lines;
  } else if (target >= s.line_start) {
    // Within the cursor's display line.
  } else if (target < cur) {
    const position previous = previous_line_start(s, s.line_start);
    const position start = target >= previous ? previous : line_start_of(s, target);
    walk_lines(s, start, cur, lines);
    s.row -= lines;
    s.line_start = start;
  }
  s.column = static_cast<std::uint16_t>(target - s.line_start);
  move_gap(s, target);
}

int done(edit_state& s, int result) {
  s.wanted_column = s.column;
  return result;
}

// A change on a display line ended by the width can take away a line
// below it without any break changing (the rest of the word no longer
// fills a line, or a hard break now ends it), which the walk does not
// see: the window must then draw down to the end of the text.
void note_change_on_full_line(edit_state& s) {
  const position next = next_line_start(s, s.line_start);
  if (next != no_position && !is_break(char_at(s, next - 1))) {
    raise_change_end(s, text_length(s));
  }
}

void soft_to_blank(edit_state& s, position at) {
  if (at == no_position || char_at(s, at) != soft_break) return;
  set_char(s, at, blank);
  lower_change_start(s, at);
  --s.break_changes;
}

}  // namespace

edit_state* current_state() { return current; }

edit_state* make_current(edit_state* s) {
  edit_state* previous = current;
  current = s;
  return previous;
}

int rewrap(edit_state& s) {
  const position cur = cursor(s);
  const position len = text_length(s);
  const position width = s.text_width;
  position p = s.line_start;
  position ls = p;                 // start of the display line being walked
  position candidate = no_position;
  std::int32_t rows = 0;           // display lines started up to the cursor
  position cursor_line = s.line_start;
  auto start_line = [&](position at) {
    ls = at;
    candidate = no_position;
    if (at <= cur) {
      ++rows;
      cursor_line = at;
    }
  };
  for (;;) {
    if (p == len) {
      soft_to_blank(s, candidate);
      raise_change_end(s, len);
      break;
    }
    const std::uint8_t c = char_at(s, p);
    if (c == hard_break) {
      soft_to_blank(s, candidate);
      if (p >= cur) {  // the paragraph ends here
        raise_change_end(s, p + 1);
        break;
      }
      start_line(p + 1);
      ++p;
      continue;
    }
    if (c == blank || c == soft_break) {
      soft_to_blank(s, candidate);
      candidate = p;
    }
    ++p;
    if (p - ls < width) continue;
    if (candidate == no_position) {
      // One word fills the line: it simply ends after `width` characters.
      raise_change_end(s, len);
      start_line(p);
    } else if (char_at(s, candidate) == soft_break) {
      if (candidate >= cur) {  // already in place: the rest is wrapped
        raise_change_end(s, candidate + 1);
        break;
      }
      start_line(candidate + 1);
    } else {
      set_char(s, candidate, soft_break);
      lower_change_start(s, candidate);
      ++s.break_changes;
      start_line(candidate + 1);
    }
  }
  s.row += rows;
  s.line_start = cursor_line;
  s.column = static_cast<std::uint16_t>(cur - cursor_line);
  return 0;
}

int char_left(edit_state& s) {
  if (cursor(s) == 0) return -1;
  move_cursor_to(s, cursor(s) - 1);
  return done(s, 0);
}

int char_right(edit_state& s) {
  if (cursor(s) == text_length(s)) return -1;
  move_cursor_to(s, cursor(s) + 1);
  return done(s, 0);
}

int line_up(edit_state& s) {
  if (s.line_start == 0) return -1;
  const position previous = previous_line_start(s, s.line_start);
  const position col = std::min<position>(s.wanted_column, last_column(s, previous));
  move_cursor_to(s, previous + col);
  return 0;
}

int line_down(edit_state& s) {
  const position next = next_line_start(s, s.line_start);
  if (next == no_position) return -1;
  const position col = std::min<position>(s.wanted_column, last_column(s, next));
  move_cursor_to(s, next + col);
  return 0;
}

int line_home(edit_state& s) {
  if (s.column == 0) return -1;
  move_cursor_to(s, s.line_start);
  return done(s, 0);
}

int line_end(edit_state& s) {
  const position target = s.line_start + last_column(s, s.line_start);
  if (target == cursor(s)) return -1;
  move_cursor_to(s, target);
  return done(s, 0);
}

int word_left(edit_state& s) {
  const position cur = cursor(s);
  if (cur == 0) return -1;
  // One step back, then back over separators, then to the word's start.
  position p = cur - 1;
  while (p > 0 && is_separator(char_at(s, p))) --p;
  while (p > 0 && !is_separator(char_at(s, p - 1))) --p;
  move_cursor_to(s, p);
  return done(s, 0);
}

int word_right(edit_state& s) {
  const position len = text_length(s);
  position p = cursor(s);
  while (p < len && !is_separator(char_at(s, p))) ++p;
  while (p < len && is_separator(char_at(s, p))) ++p;
  if (p == cursor(s)) return -1;
  move_cursor_to(s, p);
  return done(s, 0);
}

int page_up(edit_state& s) {
  const int steps = (s.row > 0 && s.row <= s.last_row) ? s.row : s.last_row;
  int moved = 0;
  while (moved < steps && line_up(s) == 0) ++moved;
  return moved > 0 ? 0 : -1;
}

int page_down(edit_state& s) {
  const int steps = (s.row > 0 && s.row < s.last_row) ? s.last_row - s.row : s.last_row;
  int moved = 0;
  while (moved < steps && line_down(s) == 0) ++moved;
  return moved > 0 ? 0 : -1;
}

int text_top(edit_state& s) {
  if (cursor(s) == 0) return -1;
  move_gap(s, 0);
  s.line_start = 0;
  s.row = 0;
  s.column = 0;
  return done(s, 0);
}

int text_bottom(edit_state& s) {
  const position len = text_length(s);
  if (cursor(s) == len) return -1;
  move_gap(s, len);
  s.line_start = line_start_of(s, len);
  s.column = static_cast<std::uint16_t>(len - s.line_start);
  s.row = static_cast<std::int32_t>(s.last_row) + 1;
  return done(s, 0);
}

int insert_char(edit_state& s, std::uint8_t c) {
  if (s.mark_on) return -1;
  if (gap_length(s) == 0) return -2;
  const position at = cursor(s);
  note_change_on_full_line(s);
  const char byte = static_cast<char>(c);
  insert_at_gap(s, std::string_view(&byte, 1));
  ++s.column;
  if (c == hard_break) ++s.break_changes;
  lower_change_start(s, at);
  rewrap(s);
  return done(s, 0);
}

int delete_char(edit_state& s, library& lib) {
  if (s.mark_on) return cut_block(s, lib);
  const position at = cursor(s);
  if (at == text_length(s)) return -1;
  if (is_break(char_at(s, at))) --s.break_changes;
  note_change_on_full_line(s);
  delete_after_gap(s, 1);
  lower_change_start(s, at);
  rewrap(s);
  return done(s, 0);
}

int toggle_mark(edit_state& s) {
  if (s.mark_on) {
    s.mark_on = false;
  } else {
    set_mark(s, cursor(s));
    s.mark_row = s.row;
    s.mark_column = s.column;
    s.mark_on = true;
  }
  return done(s, 0);
}

int cut_block(edit_state& s, library& lib) {
  const position mark = mark_offset(s);
  const position cur = cursor(s);
  if (!s.mark_on || mark == cur) return -3;
  const position from = std::min(mark, cur);
  const position length = std::max(mark, cur) - from;
  if (length > 0xFFFF) return -2;
  block data = lib.allocate(length + 2);
  if (!data) return -2;
  data[0] = static_cast<std::uint8_t>(length & 0xFF);
  data[1] = static_cast<std::uint8_t>(length >> 8);
  for (position i = 0; i < length; ++i) data[2 + i] = char_at(s, from + i);
  lib.clipboard().replace(std::move(data));
  // A block before the cursor: the cursor goes back to where it began,
  // counted in the window as it now stands.
  if (from < cur) move_cursor_to(s, from);
  delete_after_gap(s, length);
  s.mark_on = false;
  lower_change_start(s, from);
  raise_change_end(s, text_length(s));
  rewrap(s);
  return done(s, 0);
}

int paste_clipboard(edit_state& s, library& lib) {
  if (s.mark_on) return -3;
  const kwil::clipboard& clip = lib.clipboard();
  if (clip.empty()) return -1;
  if (clip.length() > gap_length(s)) return -2;
  const position at = cursor(s);
  insert_at_gap(s, clip.view());
  // Lowered after the insertion: a change_start that named the character
  // under the cursor has moved on with it.
  lower_change_start(s, at);
  s.column = static_cast<std::uint16_t>(s.column + clip.length());
  raise_change_end(s, text_length(s));
  rewrap(s);
  return done(s, 0);
}

}  // namespace dov::kwil
