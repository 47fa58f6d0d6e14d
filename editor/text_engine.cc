#include "editor/text_engine.h"

#include <algorithm>
#include <span>

#include "platform/little_endian.h"

namespace dov::kwil {

namespace {

// Counts the display lines that start after `from` (a line start) up to
// and including `to`, and gives the start of the last of them (or `from`).
text_offset walk_lines(const edit_state& s, text_offset from, text_offset to, std::int32_t& lines) {
  text_offset ls = from;
  lines = 0;
  for (text_offset p = from; p < to; ++p) {
    if (is_break(char_at(s, p)) || p + 1 - ls == s.text_width) {
      ls = p + 1;
      ++lines;
    }
  }
  return ls;
}

// Start of the display line before the one starting at `start` (> 0):
// a line that ended without a break was a full one.
text_offset previous_line_start(const edit_state& s, text_offset start) {
  if (!is_break(char_at(s, start - 1)) && start >= s.text_width) return start - s.text_width;
  return line_start_of(s, start - 1);
}

// Puts the cursor at text offset `target`, moving the gap over the
// characters passed, with row, column and line_start following the
// display lines crossed.
void move_cursor_to(edit_state& s, text_offset target) {
  const text_offset cur = cursor(s);
  std::int32_t lines = 0;
  if (target > cur) {
    s.line_start = walk_lines(s, s.line_start, target, lines);
    s.row += lines;
  } else if (target >= s.line_start) {
    // Within the cursor's display line.
  } else if (target < cur) {
    const text_offset previous = previous_line_start(s, s.line_start);
    const text_offset start = target >= previous ? previous : line_start_of(s, target);
    walk_lines(s, start, cur, lines);
    s.row -= lines;
    s.line_start = start;
  }
  s.column = static_cast<std::uint16_t>(target - s.line_start);
  move_gap(s, target);
}

engine_result done(edit_state& s) {
  s.wanted_column = s.column;
  return engine_result::done;
}

// A change on a display line ended by the width can take away a line
// below it without any break changing (the rest of the word no longer
// fills a line, or a hard break now ends it), which the walk does not
// see: the window must then draw down to the end of the text.
void note_change_on_full_line(edit_state& s) {
  const text_offset next = next_line_start(s, s.line_start);
  if (next != no_position && !is_break(char_at(s, next - 1))) {
    raise_change_end(s, text_length(s));
  }
}

void soft_to_blank(edit_state& s, text_offset at) {
  if (at == no_position || char_at(s, at) != soft_break) return;
  set_char(s, at, blank);
  lower_change_start(s, at);
  --s.break_changes;
}

}  // namespace

engine_result rewrap(edit_state& s) {
  const text_offset cur = cursor(s);
  const text_offset len = text_length(s);
  const text_offset width = s.text_width;
  text_offset p = s.line_start;
  text_offset ls = p;                 // start of the display line being walked
  text_offset candidate = no_position;
  std::int32_t rows = 0;           // display lines started up to the cursor
  text_offset cursor_line = s.line_start;
  auto start_line = [&](text_offset at) {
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
  return engine_result::done;
}

engine_result char_left(edit_state& s) {
  if (cursor(s) == 0) return engine_result::cannot_move;
  move_cursor_to(s, cursor(s) - 1);
  return done(s);
}

engine_result char_right(edit_state& s) {
  if (cursor(s) == text_length(s)) return engine_result::cannot_move;
  move_cursor_to(s, cursor(s) + 1);
  return done(s);
}

engine_result line_up(edit_state& s) {
  if (s.line_start == 0) return engine_result::cannot_move;
  const text_offset previous = previous_line_start(s, s.line_start);
  const text_offset col = std::min<text_offset>(s.wanted_column, last_column(s, previous));
  move_cursor_to(s, previous + col);
  return engine_result::done;
}

engine_result line_down(edit_state& s) {
  const text_offset next = next_line_start(s, s.line_start);
  if (next == no_position) return engine_result::cannot_move;
  const text_offset col = std::min<text_offset>(s.wanted_column, last_column(s, next));
  move_cursor_to(s, next + col);
  return engine_result::done;
}

engine_result line_home(edit_state& s) {
  if (s.column == 0) return engine_result::cannot_move;
  move_cursor_to(s, s.line_start);
  return done(s);
}

engine_result line_end(edit_state& s) {
  const text_offset target = s.line_start + last_column(s, s.line_start);
  if (target == cursor(s)) return engine_result::cannot_move;
  move_cursor_to(s, target);
  return done(s);
}

engine_result word_left(edit_state& s) {
  const text_offset cur = cursor(s);
  if (cur == 0) return engine_result::cannot_move;
  // One step back, then back over separators, then to the word's start.
  text_offset p = cur - 1;
  while (p > 0 && is_separator(char_at(s, p))) --p;
  while (p > 0 && !is_separator(char_at(s, p - 1))) --p;
  move_cursor_to(s, p);
  return done(s);
}

engine_result word_right(edit_state& s) {
  const text_offset len = text_length(s);
  text_offset p = cursor(s);
  while (p < len && !is_separator(char_at(s, p))) ++p;
  while (p < len && is_separator(char_at(s, p))) ++p;
  if (p == cursor(s)) return engine_result::cannot_move;
  move_cursor_to(s, p);
  return done(s);
}

engine_result page_up(edit_state& s) {
  const int steps = (s.row > 0 && s.row <= s.last_row) ? s.row : s.last_row;
  int moved = 0;
  while (moved < steps && line_up(s) == engine_result::done) ++moved;
  return moved > 0 ? engine_result::done : engine_result::cannot_move;
}

engine_result page_down(edit_state& s) {
  const int steps = (s.row > 0 && s.row < s.last_row) ? s.last_row - s.row : s.last_row;
  int moved = 0;
  while (moved < steps && line_down(s) == engine_result::done) ++moved;
  return moved > 0 ? engine_result::done : engine_result::cannot_move;
}

engine_result text_top(edit_state& s) {
  if (cursor(s) == 0) return engine_result::cannot_move;
  move_gap(s, 0);
  s.line_start = 0;
  s.row = 0;
  s.column = 0;
  return done(s);
}

engine_result text_bottom(edit_state& s) {
  const text_offset len = text_length(s);
  if (cursor(s) == len) return engine_result::cannot_move;
  move_gap(s, len);
  s.line_start = line_start_of(s, len);
  s.column = static_cast<std::uint16_t>(len - s.line_start);
  s.row = static_cast<std::int32_t>(s.last_row) + 1;
  return done(s);
}

engine_result go_to(edit_state& s, text_offset target) {
  target = std::min(target, text_length(s));
  if (target == cursor(s)) return engine_result::cannot_move;
  move_cursor_to(s, target);
  return done(s);
}

engine_result insert_char(edit_state& s, std::uint8_t c) {
  if (s.mark_on) return engine_result::block_marked;
  if (gap_length(s) == 0) return engine_result::text_full;
  const text_offset at = cursor(s);
  note_change_on_full_line(s);
  const char byte = static_cast<char>(c);
  insert_at_gap(s, std::string_view(&byte, 1));
  ++s.column;
  if (c == hard_break) ++s.break_changes;
  lower_change_start(s, at);
  rewrap(s);
  return done(s);
}

engine_result delete_char(edit_state& s, library& lib) {
  if (s.mark_on) return cut_block(s, lib);
  const text_offset at = cursor(s);
  if (at == text_length(s)) return engine_result::nothing_to_delete;
  if (is_break(char_at(s, at))) --s.break_changes;
  note_change_on_full_line(s);
  delete_after_gap(s, 1);
  lower_change_start(s, at);
  rewrap(s);
  return done(s);
}

engine_result toggle_mark(edit_state& s) {
  if (s.mark_on) {
    s.mark_on = false;
  } else {
    set_mark(s, cursor(s));
    s.mark_row = s.row;
    s.mark_column = s.column;
    s.mark_on = true;
  }
  return done(s);
}

engine_result cut_block(edit_state& s, library& lib) {
  const text_offset mark = mark_offset(s);
  const text_offset cur = cursor(s);
  if (!s.mark_on || mark == cur) return engine_result::no_block;
  const text_offset from = std::min(mark, cur);
  const text_offset length = std::max(mark, cur) - from;
  if (length > 0xFFFF) return engine_result::no_clipboard_memory;
  block data = lib.allocate(length + clipboard::length_size);
  if (!data) return engine_result::no_clipboard_memory;
  std::span<std::uint8_t> length_field(data.get(), clipboard::length_size);
  little_endian::put16(length_field, 0, static_cast<std::uint16_t>(length));
  for (text_offset i = 0; i < length; ++i) data[clipboard::length_size + i] = char_at(s, from + i);
  lib.clipboard().replace(std::move(data));
  // A block before the cursor: the cursor goes back to where it began,
  // counted in the window as it now stands.
  if (from < cur) move_cursor_to(s, from);
  delete_after_gap(s, length);
  s.mark_on = false;
  lower_change_start(s, from);
  raise_change_end(s, text_length(s));
  rewrap(s);
  return done(s);
}

engine_result paste_clipboard(edit_state& s, library& lib) {
  if (s.mark_on) return engine_result::block_marked;
  const kwil::clipboard& clip = lib.clipboard();
  if (clip.empty()) return engine_result::clipboard_empty;
  if (clip.length() > gap_length(s)) return engine_result::text_full;
  const text_offset at = cursor(s);
  insert_at_gap(s, clip.view());
  // Lowered after the insertion: a change_start that named the character
  // under the cursor has moved on with it.
  lower_change_start(s, at);
  s.column = static_cast<std::uint16_t>(s.column + clip.length());
  raise_change_end(s, text_length(s));
  rewrap(s);
  return done(s);
}

}  // namespace dov::kwil
