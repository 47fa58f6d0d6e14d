// The text engine of an editing window: cursor movement, editing, marking,
// cut and paste, and the word wrap that keeps every paragraph broken into
// display lines of at most `text_width` columns.
//
// Every operation works on one `edit_state`, changes text and positions
// only (it draws nothing) and gives 0 on success or a negative code. The
// window redraws from `row`, `column`, `change_start`, `change_end` and
// `break_changes`, and clears the change fields after each redraw.
//
// Vertical moves (line_up, line_down, page_up, page_down) keep
// `wanted_column`; every other operation sets it to the new column.
#pragma once

#include <cstdint>

#include "editor/gap_buffer.h"
#include "editor/library.h"

namespace dov::kwil {

// 0 moved, -1 cannot move.
int char_left(edit_state& s);
int char_right(edit_state& s);
int line_up(edit_state& s);
int line_down(edit_state& s);
int line_home(edit_state& s);
int line_end(edit_state& s);
int word_left(edit_state& s);
int word_right(edit_state& s);
// 0 when at least one display line was passed, -1 otherwise.
int page_up(edit_state& s);
int page_down(edit_state& s);
// 0, or -1 when the cursor is already there. text_bottom sets `row`
// beyond `last_row`, so that the next redraw shows the last line on the
// window's bottom row.
int text_top(edit_state& s);
int text_bottom(edit_state& s);

// Stores a byte at the cursor: 0; -1 while marking; -2 when the gap is
// empty (the text holds work_size - 1 characters).
int insert_char(edit_state& s, std::uint8_t c);
// Deletes the character under the cursor: 0; -1 at the end of the text;
// while marking it cuts the block and gives the result of `cut_block`.
int delete_char(edit_state& s, library& lib);
// Starts or stops marking: the block runs from the character under the
// cursor to wherever the cursor goes. Always 0.
int toggle_mark(edit_state& s);
// Moves the marked block into the clipboard: 0; -2 no memory for the
// clipboard (nothing changes); -3 empty block (marking goes on) or no
// block being marked.
int cut_block(edit_state& s, library& lib);
// Inserts the clipboard text at the cursor, which moves after it; the
// clipboard keeps its text. 0; -1 clipboard empty; -2 clipboard text
// longer than the gap; -3 while marking.
int paste_clipboard(edit_state& s, library& lib);
// Re-wraps the cursor's paragraph from `line_start` on: soft breaks move
// to the last blank that keeps each display line within `text_width`,
// stopping at the paragraph's end or at a soft break after the cursor
// that is already in place. Recomputes row, column and line_start. Run
// by the operations above after each change, and by the window once at
// entry (with the cursor at the end, it wraps the whole text).
int rewrap(edit_state& s);

// The state the engine's open editing window works on; nullptr when no
// editing window is open. Windows nest: each makes its state current and
// gives the previous pointer back when it closes.
edit_state* current_state();
// Makes `s` current and gives the pointer it replaces.
edit_state* make_current(edit_state* s);

// Makes a state current for a scope and restores the previous one.
class current_state_scope {
 public:
  explicit current_state_scope(edit_state& s) : previous_(make_current(&s)) {}
  ~current_state_scope() { make_current(previous_); }
  current_state_scope(const current_state_scope&) = delete;
  current_state_scope& operator=(const current_state_scope&) = delete;

 private:
  edit_state* previous_;
};

}  // namespace dov::kwil
