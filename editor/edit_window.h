// The editing window: the framed window in which the reply is edited, the
// event loop that turns characters, commands and mouse events into text
// engine operations, the redraw, the status indicators in the window
// frame, the quote warning and the save question at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editing_context.h"
#include "editor/library.h"
#include "editor/settings.h"
#include "editor/text_file.h"

namespace dov::kwil {

// Results of `edit_text`. Non-negative results are bit sets.
namespace edit_result {
constexpr int changed = 0x01;         // the text was changed and accepted; the buffer holds it
constexpr int no_window = 0x02;       // the window could not be opened (0x8001 / 0x8000)
constexpr int empty = 0x08;           // the text buffer is empty
constexpr int no_work_buffer = -1;    // no memory for the work buffer (0x8009)
constexpr int too_long = -2;          // the text is longer than limit - 1 (0x804F)
}  // namespace edit_result

// The editing commands the window carries out while it is open.
namespace edit_command {
constexpr int end_edit = 0;
constexpr int restore_text = 2;
constexpr int delete_left = 3;
constexpr int paste = 4;
constexpr int delete_right = 5;
constexpr int new_line = 7;
constexpr int toggle_mark = 9;
constexpr int tab = 10;
constexpr int toggle_insert = 11;
constexpr int line_up = 12;
constexpr int line_down = 13;
constexpr int char_left = 14;
constexpr int char_right = 15;
constexpr int text_top = 16;
constexpr int text_bottom = 17;
constexpr int line_home = 18;
constexpr int line_end = 19;
constexpr int page_up = 20;
constexpr int page_down = 21;
constexpr int word_left = 22;
constexpr int word_right = 23;
// Beyond the DOS editor's set (clear of the library's own numbers).
constexpr int save_now = 0x40;     // save and go on editing
constexpr int undo = 0x41;         // take back the last edit
constexpr int refit = 0x42;        // the terminal shows other rows: fit the window to them
// A movement that marks as it goes: marking starts first when no block
// is marked. marking_move + (line_up .. word_right).
constexpr int marking_move = 0x50;
constexpr int marking(int movement) { return marking_move + movement; }
}  // namespace edit_command

// Messages and help topics of the editing window.
namespace msg {
constexpr std::uint16_t window_no_memory = 0x8000;   // box: height, width
constexpr std::uint16_t window_too_big = 0x8001;     // box: height, width
constexpr std::uint16_t text_over_limit = 0x804F;    // box: the text does not fit the window
constexpr std::uint16_t restore_question = 0x8050;   // question
constexpr std::uint16_t save_question = 0x8051;      // question
constexpr std::uint16_t clipboard_empty = 0x8052;    // box
constexpr std::uint16_t text_full = 0x8053;          // box
constexpr std::uint16_t block_marked = 0x8054;       // box
constexpr std::uint16_t no_clipboard_memory = 0x8055;  // box
constexpr std::uint16_t empty_block = 0x8056;        // box
constexpr std::uint16_t save_removed_question = 0x805A;  // question: the loaded file is gone
}  // namespace msg
namespace help {
constexpr std::uint16_t save_question = 0x8017;
constexpr std::uint16_t restore_question = 0x8018;
constexpr std::uint16_t block_marked = 0x8019;
constexpr std::uint16_t clipboard_empty = 0x801A;
constexpr std::uint16_t text_full = 0x801B;
constexpr std::uint16_t no_clipboard_memory = 0x801C;
constexpr std::uint16_t empty_block = 0x801D;
constexpr std::uint16_t save_removed_question = 0x801F;
}  // namespace help

// Called when editing ends, with the result, the text buffer and the
// file name; -1 resumes editing in the same window, anything else closes
// it.
using end_routine =
    std::function<int(int result, text_buffer& text, const std::string& file_name)>;

// Edits `text` in a framed window of width + 2 columns and height + 2
// rows (height + 4 with a title) placed by the library from `top` and
// `left`; `limit` is the size of the work buffer. A terminal that shows
// only the screen's bottom rows (the title box out of sight first) gets a
// window as much shorter as its top border would be hidden, fitted again
// when it is resized. Gives the result (see edit_result). While it runs only the editing commands are delivered,
// and the window is the open one of `ctx`.
int edit_text(library& lib, const settings& set, editing_context& ctx, int top, int left,
              int height, int width,
              const std::string& title, text_buffer& text, std::size_t limit,
              const end_routine& on_end, const std::string& file_name);

// The editor's end routine: writes the text under `file_name` when it was
// changed and accepted. 0 ends editing; -1 when that save failed, so
// editing resumes with the text (the error report has said why).
int save_on_end(library& lib, int result, text_buffer& text, const std::string& file_name);

// The status indicators (insert/typeover and mark) in the top border of
// the editing window, drawn again when something has covered them; the
// idle work while the window is open. Does nothing when no editing
// window is open in `ctx`.
void status_indicators(library& lib, editing_context& ctx);

// The text of the open editing window when it holds changes that are not
// saved (soft breaks as blanks, as it would be saved); nothing otherwise.
std::optional<std::string> unsaved_text(const editing_context& ctx);

// The share of quote lines in a text (lines ended by hard or soft
// breaks): a line is a quote when a ">" stands in its first five
// characters, other when it is not empty. The percentage, rounded down,
// or -1 when there are more other lines than quotes or no lines at all
// (nothing to warn about).
int quote_percentage(std::string_view text);

}  // namespace dov::kwil
