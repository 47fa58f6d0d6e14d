/*
 * Chooses and applies the screen mode between a freeze and an unfreeze of the library, then has it
 * refresh its state. A non-zero mode number skips the adapter test; otherwise the adapter code
 * picks 50 or 43 rows. A refused row request ends in a timed message window and clears nothing.
 */
#include "editor/screen_mode.h"

namespace dov::kwil {
namespace {

bool can_show_50(int adapter) { return adapter == 11 || adapter == 4; }
bool can_show_43(int adapter) { return adapter == 9 || adapter == 2; }

void ask_for_rows(library& lib, const settings& set, int wanted) {
  // Read before the switch because it becomes the first row to clear: going from 25 to 50 rows
  // clears rows 25 to 49.
  const int before = lib.screen_rows();
  if (lib.set_rows(wanted) != 0) {
    const int window = lib.open_message_window(-1, -1, message{msg::cannot_show_rows, {}, {static_cast<long>(wanted)}});
    lib.wait_seconds(set.message_pause);
    lib.close_message_window(window);
    return;
  }
  if (before < wanted)
    lib.clear_area(before, 0, wanted - 1, lib.screen_columns() - 1, lib.colour(colour_slot::normal));
}

}  // namespace

void set_up_screen_mode(library& lib, const settings& set, bool force) {
  lib.freeze();
  if (set.mode_number != 0) {
    const screen_area text = lib.save_area(0, 0, lib.screen_rows() - 1, lib.screen_columns() - 1);
    if (set.mode_function != 0 || set.mode_subfunction != 0)
      lib.bios_video(set.mode_function, set.mode_subfunction, set.mode_number);
    else
      lib.set_text_mode(set.mode_number);
    lib.restore_area(text);
  } else {
    const int adapter = set.adapter_kind;
    const bool at_start_size = force || lib.screen_rows() == 25;
    if (can_show_50(adapter) && at_start_size) ask_for_rows(lib, set, 50);
    else if (can_show_43(adapter) && at_start_size) ask_for_rows(lib, set, 43);
  }
  lib.unfreeze();
  lib.refresh_state();
}

}  // namespace dov::kwil
