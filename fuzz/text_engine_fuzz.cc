// Kwil's text engine driven by the input read as operations. The first
// bytes give the window's height, the work buffer's spare room, the
// clipboard's memory limit and the loaded text; every following byte pair
// is one operation (insert a character, delete, the moves, mark, cut,
// paste, a redraw) and its argument.
//
// The engine is checked after every operation against a plain string
// model of the text and clipboard: the text and clipboard agree with the
// model, the gap and cursor fields are consistent, every display line is
// within the width and one ended by the width holds no blank, and the
// window keeps its first line unless a move scrolls it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/gap_buffer.h"
#include "editor/recording_library.h"
#include "editor/text_engine.h"
#include "editor/text_model_for_tests.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace dov::kwil;
using dov::fuzz::check;

std::int32_t line_index(const edit_state& s) {
  std::int32_t n = 0;
  for (text_offset start = 0; start < s.line_start;) {
    start = next_line_start(s, start);
    ++n;
  }
  return n;
}

void check_invariants(const edit_state& s, const std::string& model) {
  check(plain_text(s) == model, "the text differs from the model");
  check(s.gap_start <= s.gap_end && s.gap_end <= s.text_end && s.text_end == buffer_index(s.work_size - 1),
        "the gap fields are inconsistent");
  check(s.line_start == line_start_of(s, cursor(s)), "line_start is not the cursor's line");
  check(s.column == cursor(s) - s.line_start, "the column is not the cursor's");
  check(s.column <= s.text_width, "the column is past the width");
  check(mark_offset(s) <= text_length(s), "the mark beyond the text");
  const text_offset cs = change_start_offset(s), ce = change_end_offset(s);
  check(cs == no_position || cs <= text_length(s), "change_start beyond the text");
  check(ce == no_position || ce <= text_length(s), "change_end beyond the text");
  for (text_offset start = 0;;) {
    const text_offset next = next_line_start(s, start);
    if (next == no_position) {
      check(text_length(s) - start <= s.text_width, "the last line is over the width");
      break;
    }
    check(next > start && next - start <= s.text_width, "a display line over the width");
    if (!is_break(char_at(s, next - 1)))
      for (text_offset p = start; p < next; ++p) check(!is_separator(char_at(s, p)), "a line ended by the width holds a blank");
    start = next;
  }
}

std::uint8_t typed(std::uint8_t k) {
  // What the window can insert: hard breaks, blanks and any other byte
  // but the soft break, which only the wrap makes.
  if (k < 16) return hard_break;
  if (k < 64) return blank;
  return k == soft_break ? 'x' : k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::byte_stream in(data, size);
  const std::uint16_t last_row = in.byte() % 24;
  const text_offset spare = 1 + in.byte();
  const std::uint8_t memory = in.byte();
  text_model model{std::string(in.take(in.byte() * 8))};
  for (char& c : model.text)
    if (c == '\r') c = ' ';

  recording_library lib;
  if (memory < 32) lib.max_allocation = memory * 4u;  // the clipboard can run out of memory
  const text_offset limit = static_cast<text_offset>(model.text.size()) + spare;
  edit_state s;
  block work = std::make_unique<std::uint8_t[]>(limit);
  check(load_work_buffer(s, std::move(work), limit, model.text, last_row), "a text that fits was refused");
  rewrap(s);
  text_top(s);
  clear_changes(s);
  s.break_changes = 0;
  check_invariants(s, model.text);

  std::int32_t top = line_index(s) - s.row;  // the window's first line
  // Up to 400 operations: every one is checked against the whole text.
  for (int step = 0; step < 400 && !in.empty(); ++step) {
    const std::uint8_t op = in.byte() % 24;
    const std::uint8_t arg = in.byte();
    const text_offset at = cursor(s);
    engine_result r = engine_result::done;
    switch (op) {
      case 0: case 1: case 2: case 3: {
        const std::uint8_t c = typed(arg);
        r = insert_char(s, c);
        if (r == engine_result::done) model.insert_char(at, static_cast<char>(c));
        break;
      }
      case 4: case 5: {
        const bool marking = s.mark_on;
        r = delete_char(s, lib);
        if (r == engine_result::done) model.delete_char(at, marking);
        break;
      }
      case 6: r = char_left(s); break;
      case 7: r = char_right(s); break;
      case 8: r = line_up(s); break;
      case 9: r = line_down(s); break;
      case 10: r = line_home(s); break;
      case 11: r = line_end(s); break;
      case 12: r = word_left(s); break;
      case 13: r = word_right(s); break;
      case 14: r = page_up(s); break;
      case 15: r = page_down(s); break;
      case 16:
        r = text_top(s);
        if (r == engine_result::done) top = 0;
        break;
      case 17:
        r = text_bottom(s);
        if (r == engine_result::done) top = line_index(s) - s.row;
        break;
      case 18:
        model.toggle_mark(at, s.mark_on);
        r = toggle_mark(s);
        break;
      case 19: {
        r = cut_block(s, lib);
        if (r == engine_result::done) model.cut_block(at);
        break;
      }
      case 20: case 21:
        r = paste_clipboard(s, lib);
        if (r == engine_result::done) model.paste_clipboard(at);
        break;
      default:
        // A redraw: the window scrolls the cursor's line into view.
        if (s.row < 0) {
          top += s.row;
          s.row = 0;
        }
        if (s.row > s.last_row) {
          top += s.row - s.last_row;
          s.row = s.last_row;
        }
        clear_changes(s);
        s.break_changes = 0;
        break;
    }
    check(clipboard_as_model(lib.clipboard()) == model.clip, "the clipboard differs from the model");
    check_invariants(s, model.text);
    check(line_index(s) - s.row == top, "the window's first line moved");
  }
  return 0;
}
