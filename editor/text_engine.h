// The text engine of an editing window: cursor movement, editing, marking,
// cut and paste, and the word wrap that keeps every paragraph broken into
// display lines of at most `text_width` columns.
//
// Every operation works on one `edit_state`, changes text and positions
// only (it draws nothing) and gives an `engine_result`: `done`, or why it
// changed nothing. The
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

// What an operation of the engine did. Each operation names the results
// it can give; whatever is not `done` left the text and the cursor alone
// (a refused cut keeps marking).
enum class engine_result {
  done,
  cannot_move,          // the cursor is already where the move would take it
  nothing_to_delete,    // no character after the cursor
  block_marked,         // refused while a block is being marked
  text_full,            // the text, or the pasted text, does not fit the gap
  no_clipboard_memory,  // the clipboard could not take the block
  no_block,             // no block being marked, or an empty one
  clipboard_empty,
};

// done, or cannot_move.
engine_result char_left(edit_state& s);
engine_result char_right(edit_state& s);
engine_result line_up(edit_state& s);
engine_result line_down(edit_state& s);
engine_result line_home(edit_state& s);
engine_result line_end(edit_state& s);
engine_result word_left(edit_state& s);
engine_result word_right(edit_state& s);
// done when at least one display line was passed, cannot_move otherwise.
engine_result page_up(edit_state& s);
engine_result page_down(edit_state& s);
// done, or cannot_move when the cursor is already there. text_bottom
// sets `row` beyond `last_row`, so that the next redraw shows the last
// line on the window's bottom row.
engine_result text_top(edit_state& s);
engine_result text_bottom(edit_state& s);
// To text offset `target` (at most the end of the text), rows and columns
// following the display lines crossed: done, or cannot_move when the
// cursor is there already.
engine_result go_to(edit_state& s, text_offset target);

// Stores a byte at the cursor: done; block_marked while marking;
// text_full when the gap is empty (the text holds work_size - 1
// characters).
engine_result insert_char(edit_state& s, std::uint8_t c);
// Deletes the character under the cursor: done; nothing_to_delete at the
// end of the text; while marking it cuts the block and gives the result
// of `cut_block`.
engine_result delete_char(edit_state& s, library& lib);
// Starts or stops marking: the block runs from the character under the
// cursor to wherever the cursor goes. Always done.
engine_result toggle_mark(edit_state& s);
// Moves the marked block into the clipboard: done; no_clipboard_memory
// (nothing changes); no_block for an empty block (marking goes on) or
// none being marked.
engine_result cut_block(edit_state& s, library& lib);
// Inserts the clipboard text at the cursor, which moves after it; the
// clipboard keeps its text. done; clipboard_empty; text_full when the
// clipboard text is longer than the gap; block_marked while marking.
engine_result paste_clipboard(edit_state& s, library& lib);
// Re-wraps the cursor's paragraph from `line_start` on: soft breaks move
// to the last blank that keeps each display line within `text_width`,
// stopping at the paragraph's end or at a soft break after the cursor
// that is already in place. Recomputes row, column and line_start. Run
// by the operations above after each change, and by the window once at
// entry (with the cursor at the end, it wraps the whole text). Always
// done.
engine_result rewrap(edit_state& s);

}  // namespace dov::kwil
