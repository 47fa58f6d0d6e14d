// The work buffer of an editing window: a gap buffer with hard and soft
// line breaks, and the `edit_state` record that describes it.
//
// The text lies at the start of the buffer up to the cursor, then comes
// the gap, then the text after the cursor up to `text_end`. The last byte
// of the buffer is never used for text, so a buffer of n bytes holds at
// most n - 1 characters.
//
// Two coordinates are in use, each with a type of its own. A
// `buffer_index` (the gap's and the tracked fields of `edit_state`) is an
// index into the work buffer. A `text_offset` counts characters from the
// start of the text, the gap left out; `index_of` maps one to the other
// and every character access goes through it.
//
// Display lines: a line ends after a hard or soft break, or after
// `text_width` characters when no break comes within them (a word too
// long for one line). Between two breaks the display lines therefore
// start every `text_width` characters; the line structure is a function of
// the bytes alone.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/library.h"

namespace dov::kwil {

// Characters from the start of the text, the gap left out; also a count
// of characters.
using text_offset = std::uint32_t;

// An index into the work buffer. Only `index_of` and `offset_of` turn one
// kind into the other; a count of bytes moves an index along.
struct buffer_index {
  std::uint32_t value = 0;

  constexpr buffer_index() = default;
  constexpr explicit buffer_index(std::uint32_t v) : value(v) {}
  friend constexpr auto operator<=>(buffer_index, buffer_index) = default;
  friend constexpr buffer_index operator+(buffer_index i, std::uint32_t n) { return buffer_index(i.value + n); }
  friend constexpr buffer_index operator-(buffer_index i, std::uint32_t n) { return buffer_index(i.value - n); }
  // The bytes between two indexes (a >= b).
  friend constexpr std::uint32_t operator-(buffer_index a, buffer_index b) { return a.value - b.value; }
};

// A text offset that is not set: `change_start` / `change_end` when
// nothing changed since the last redraw, no next line.
constexpr text_offset no_position = 0xFFFFFFFFu;
constexpr buffer_index no_index{0xFFFFFFFFu};

constexpr std::uint8_t hard_break = 10;  // line feed: typed or from the file
constexpr std::uint8_t soft_break = 13;  // carriage return: stands for a blank
constexpr std::uint8_t blank = 32;
constexpr std::uint16_t default_text_width = 78;

inline bool is_break(std::uint8_t c) { return c == hard_break || c == soft_break; }
// Separators for word movement.
inline bool is_separator(std::uint8_t c) { return c == blank || is_break(c); }

// Told of every change to the characters of a text, as it happens (the
// word wrap, which only turns blanks into soft breaks and back, changes
// none). Offsets are those of the text before the change.
class change_listener {
 public:
  virtual void inserted(text_offset at, std::string_view bytes) = 0;
  virtual void deleted(text_offset at, std::string_view bytes) = 0;

 protected:
  ~change_listener() = default;
};

struct edit_state {
  buffer_index buffer_start;            // first byte of the work buffer
  buffer_index gap_start;               // the cursor: first byte of the gap
  buffer_index gap_end;                 // first byte after the gap
  buffer_index text_end;                // end of the text after the gap
  text_offset line_start = 0;           // start of the cursor's display line
  buffer_index mark_pos;                // where the marked block begins
  buffer_index change_start = no_index; // lowest index changed since the last redraw
  buffer_index change_end = no_index;   // how far the changes since the last redraw reach
  std::uint16_t column = 0;             // cursor column in its display line
  std::int32_t row = 0;                 // cursor row in the window; may leave 0..last_row
  std::uint16_t wanted_column = 0;      // column that vertical moves try to keep
  bool mark_on = false;                 // a block is being marked
  std::uint16_t mark_column = 0;        // cursor column and row when the mark was set
  std::int32_t mark_row = 0;
  bool mark_after_gap = false;          // mark_pos lies after the gap
  bool start_after_gap = false;         // change_start lies after the gap
  bool end_after_gap = false;           // change_end lies after the gap
  std::uint16_t text_width = default_text_width;
  std::uint16_t last_row = 0;           // text rows of the window minus 1
  std::uint16_t drawn_rows = 0;         // last row drawn by the previous redraw
  std::int32_t break_changes = 0;       // breaks added (+1) or removed (-1) since the last redraw

  block work;                           // the work buffer itself
  std::uint32_t work_size = 0;          // its size in bytes
  change_listener* listener = nullptr;  // told of insertions and deletions; not owned
};

// Sets `s` up on `work` (`size` bytes) holding `text`: the gap runs from
// the end of the text to the last byte but one, the cursor at the end of
// the text, line_start at the buffer start, row = column = 0, no mark, and
// the whole text to be drawn: change_start = the start of the text,
// change_end = its end. False (nothing set up)
// when the text is longer than size - 1 or size is 0. `work` may be the
// state's own buffer (std::move(s.work)), to start again on it. The
// listener stays.
bool load_work_buffer(edit_state& s, block work, std::uint32_t size, std::string_view text,
                      std::uint16_t last_row);

inline std::uint32_t gap_length(const edit_state& s) { return s.gap_end - s.gap_start; }
// The number of characters, which is also the offset of the end.
inline text_offset text_length(const edit_state& s) {
  return s.gap_start.value + (s.text_end - s.gap_end);
}
// The cursor as a text offset: the text before the gap starts the buffer.
inline text_offset cursor(const edit_state& s) { return s.gap_start.value; }

// Text offset -> buffer index: below the cursor as is, from the cursor
// on beyond the gap.
inline buffer_index index_of(const edit_state& s, text_offset offset) {
  return offset < cursor(s) ? buffer_index(offset) : buffer_index(offset + gap_length(s));
}
// Buffer index (before the gap up to gap_start, or after it) -> text offset.
inline text_offset offset_of(const edit_state& s, buffer_index index) {
  return index < s.gap_end ? index.value : index.value - gap_length(s);
}
inline std::uint8_t char_at(const edit_state& s, text_offset offset) {
  return s.work[index_of(s, offset).value];
}
inline void set_char(edit_state& s, text_offset offset, std::uint8_t c) {
  s.work[index_of(s, offset).value] = c;
}

// Moves the gap so that the cursor is at text `offset`, moving only the
// characters between. mark_pos, change_start and change_end keep naming
// the same characters. Row, column and line_start are not touched.
void move_gap(edit_state& s, text_offset offset);
// Stores `bytes` at the cursor; the cursor moves after them. The caller
// has checked that they fit (gap_length). These two are the only changes
// of the characters; both tell the listener.
void insert_at_gap(edit_state& s, std::string_view bytes);
// Widens the gap over n characters after the cursor (n <= what is there).
void delete_after_gap(edit_state& s, std::uint32_t n);

// The tracked positions as text offsets (no_position when unset).
text_offset mark_offset(const edit_state& s);
text_offset change_start_offset(const edit_state& s);
text_offset change_end_offset(const edit_state& s);
// Sets them from a text offset. At the cursor, the mark and change_end
// name the character after the gap, change_start the cursor itself.
void set_mark(edit_state& s, text_offset offset);
void lower_change_start(edit_state& s, text_offset offset);  // when below or unset
void raise_change_end(edit_state& s, text_offset offset);    // when beyond or unset
// Forgets both, and break_changes (after a redraw).
void clear_changes(edit_state& s);

// Display line structure (text offsets).
// Start of the display line that holds `offset`.
text_offset line_start_of(const edit_state& s, text_offset offset);
// Start of the display line after the one starting at `start`, or
// no_position when that line is the last one of the text.
text_offset next_line_start(const edit_state& s, text_offset start);
// Column of the last cursor place on the display line starting at
// `start`: its break, its last column when ended by the width, or the end
// of the text on the last line.
std::uint16_t last_column(const edit_state& s, text_offset start);

// The whole text with its breaks, the gap left out.
std::string raw_text(const edit_state& s);
// The text as it leaves the editor: every soft break a blank again.
std::string plain_text(const edit_state& s);

}  // namespace dov::kwil
