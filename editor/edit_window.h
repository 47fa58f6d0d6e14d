// The editing window: the framed window in which the reply is edited, the
// event loop that turns characters, commands and mouse events into text
// engine operations, the redraw, the status indicators in the window
// frame, the quote warning and the save question at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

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

// Called when editing ends, with the result, the text buffer and the
// file name; -1 resumes editing in the same window, anything else closes
// it.
using end_routine =
    std::function<int(int result, text_buffer& text, const std::string& file_name)>;

// Edits `text` in a framed window of width + 2 columns and height + 2
// rows (height + 4 with a title) placed by the library from `top` and
// `left`; `limit` is the size of the work buffer. Gives the result (see
// edit_result).
int edit_text(library& lib, const settings& set, int top, int left, int height, int width,
              const std::string& title, text_buffer& text, std::size_t limit,
              const end_routine& on_end, const std::string& file_name);

// The editor's end routine: writes the text under `file_name` when it was
// changed and accepted. Always 0, so editing ends after one pass even
// when the save failed.
int save_on_end(library& lib, int result, text_buffer& text, const std::string& file_name);

// The status indicators (insert/typeover and mark) in the top border of
// the editing window; the idle routine while the window is open. Does
// nothing when no editing window is open.
void status_indicators(library& lib);

}  // namespace dov::kwil
