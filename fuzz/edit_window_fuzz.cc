// Kwil's editing window on a recording library, driven by the input read
// as events. The first bytes give the screen's rows, the text limit, the
// settings, the answers to the questions and the loaded text; every
// following byte pair is one event (a typed byte, an editing command, the
// marking moves, undo and Ctrl-S among them, or a mouse event), handed
// over each time the window waits, as typed keys are.
//
// After every redraw the window must show exactly what a whole redraw
// would (the text's display lines from the cursor's row up, the marked
// block highlighted, blank rows below the text) with the cursor where the
// engine has it; the text buffer handed back must be the text saved.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/edit_window.h"
#include "editor/recording_library.h"
#include "editor/text_engine.h"
#include "editor/window_model_for_tests.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace dov::kwil;
using dov::fuzz::check;

input_event event_of(std::uint8_t kind, std::uint8_t arg) {
  switch (kind % 4) {
    case 0:
    case 1:
      return input_event::character(arg);
    case 2: {
      // The DOS editor's commands, then the marking moves, undo and save.
      namespace ec = edit_command;
      const int n = arg % 38;
      if (n < 24) return input_event::command(n);
      if (n < 36) return input_event::command(ec::marking(ec::line_up + n - 24));
      return input_event::command(n == 36 ? ec::undo : ec::save_now);
    }
    default:
      return input_event::mouse(arg & 3, (arg >> 2) & 3, (arg * 7) % 80, (arg >> 3) % 66);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dov::fuzz::byte_stream in(data, size);
  recording_library lib;
  lib.rows = 25 + in.byte() % 42;
  settings set;
  set.text_limit = static_cast<std::uint16_t>(64 + in.word() % 2000);
  const std::uint8_t flags = in.byte();
  set.insert_reversed = flags & 1;
  set.quote_check_off = flags & 2;
  for (int n = in.byte() % 8; n > 0; --n) lib.answers.push_back(in.byte() % 3 - 1);
  const std::string_view loaded = in.take(std::min<std::size_t>(in.byte() * 4u, set.text_limit - 1u));

  text_buffer text = make_text_buffer(lib, set.text_limit);
  std::memcpy(text.bytes.get(), loaded.data(), loaded.size());
  editing_context ctx;
  int steps = 0;
  lib.set_idle_routine([&] {
    if (const edit_state* s = ctx.open_text) {
      const std::string d = window_difference(*s, lib, 1);
      check(d.empty(), d.c_str());
    }
    if (in.empty() || ++steps > 600) return;
    const std::uint8_t kind = in.byte();
    lib.input.push_back(event_of(kind, in.byte()));
  });
  int result = 0;
  try {
    result = edit_text(lib, set, ctx, lib.message_centre_row() - 1, 0, lib.rows - lib.reserved_rows() - 3, 78,
                       "", text, set.text_limit, nullptr, "F");
  } catch (const script_exhausted&) {
    return 0;
  }
  check(result >= 0, "editing a loaded text failed");
  check(text.text().size() < set.text_limit, "the text buffer overran its limit");
  return 0;
}
