// The editor's text engine playing any sequence of operations on any text:
// the line structure, the cursor's line and column and the gap stay sound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/recording_library.h"
#include "editor/text_engine.h"
#include "fuzz/fuzz_support.h"

using namespace dov::kwil;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::byte_stream in(data, size);
  const position limit = 1 + in.word() % 3000;
  std::string text(in.take(in.byte() * 8));
  for (char& c : text) {
    if (c == '\r' || c == '\0') c = ' ';  // the window never loads these
  }
  if (text.size() > limit - 1) text.resize(limit - 1);
  recording_library lib;
  edit_state s;
  dov::fuzz::check(load_work_buffer(s, lib.allocate(limit), limit, text, in.byte() % 40),
                   "load_work_buffer refused a text that fits");
  rewrap(s);
  text_top(s);
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    int r = 0;
    switch (op % 20) {
      case 0: r = char_left(s); break;
      case 1: r = char_right(s); break;
      case 2: r = line_up(s); break;
      case 3: r = line_down(s); break;
      case 4: r = line_home(s); break;
      case 5: r = line_end(s); break;
      case 6: r = word_left(s); break;
      case 7: r = word_right(s); break;
      case 8: r = page_up(s); break;
      case 9: r = page_down(s); break;
      case 10: r = text_top(s); break;
      case 11: r = text_bottom(s); break;
      case 12: r = toggle_mark(s); break;
      case 13: r = cut_block(s, lib); break;
      case 14: r = paste_clipboard(s, lib); break;
      case 15: r = delete_char(s, lib); break;
      case 16: clear_changes(s); break;
      default: {
        std::uint8_t c = in.byte();
        if (c == '\r' || c == 0) c = hard_break;
        r = insert_char(s, c);
        break;
      }
    }
    dov::fuzz::check(r <= 0 && r >= -3, "result out of range");
    dov::fuzz::check(s.gap_start <= s.gap_end && s.gap_end <= s.text_end &&
                         s.text_end == limit - 1,
                     "gap out of the buffer");
    dov::fuzz::check(s.line_start == line_start_of(s, cursor(s)), "line_start wrong");
    dov::fuzz::check(s.column == cursor(s) - s.line_start, "column wrong");
    dov::fuzz::check(mark_offset(s) <= text_length(s), "mark beyond the text");
    const position cs = change_start_offset(s), ce = change_end_offset(s);
    dov::fuzz::check(cs == no_position || cs <= text_length(s), "change_start beyond the text");
    dov::fuzz::check(ce == no_position || ce <= text_length(s), "change_end beyond the text");
  }
  // A line ended by the width holds no blank.
  for (position start = 0;;) {
    const position next = next_line_start(s, start);
    if (next == no_position) break;
    if (!is_break(char_at(s, next - 1))) {
      for (position p = start; p < next; ++p) {
        dov::fuzz::check(!is_separator(char_at(s, p)), "blank in a full line");
      }
    }
    start = next;
  }
  return 0;
}
