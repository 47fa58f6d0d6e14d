/*
 * Runs the screen mode set-up against a recording library and checks both the calls it made and
 * the screen it left. One test walks a table of adapters, configured modes and row counts, with a
 * fresh library and settings for each entry; the other looks at a cell in the rows gained by a
 * switch.
 */
#include "editor/screen_mode.h"

#include <gtest/gtest.h>

#include "editor/recording_library.h"

namespace dov::kwil {
namespace {

// What the set-up asks of the library for each adapter, configured mode
// and screen size, and what the screen has afterwards.
TEST(ScreenMode, Cases) {
  const struct {
    const char* name;
    int adapter, rows, display_rows;
    std::uint16_t mode, function, subfunction;
    bool force;
    // The request, which can differ from the result: in the 0x80D9 entry the adapter code leads to
    // 50 being asked, but display_rows is 25, so rows_after stays 25 and the message is expected.
    int asked_rows;  // 0: none asked
    int rows_after;
    bool bios, text_mode, failure_window;
  } cases[] = {
      {"VGA at 25 rows goes to 50", adapter_vga, 25, 50, 0, 0, 0, false, 50, 50, false, false, false},
      {"VGA at 50 rows stays", adapter_vga, 50, 50, 0, 0, 0, false, 0, 50, false, false, false},
      {"VGA at 30 rows stays unless forced", adapter_vga, 30, 50, 0, 0, 0, false, 0, 30, false, false, false},
      {"forced after a shell", adapter_vga, 30, 50, 0, 0, 0, true, 50, 50, false, false, false},
      {"code 4 counts as VGA", 4, 25, 50, 0, 0, 0, false, 50, 50, false, false, false},
      {"EGA goes to 43", adapter_ega, 25, 43, 0, 0, 0, false, 43, 43, false, false, false},
      {"code 2 counts as EGA", 2, 25, 43, 0, 0, 0, false, 43, 43, false, false, false},
      {"a display that cannot: message 0x80D9", adapter_vga, 25, 25, 0, 0, 0, false, 50, 25, false, false, true},
      {"mono asks nothing", adapter_mono, 25, 25, 0, 0, 0, false, 0, 25, false, false, false},
      {"Mode 3: a text mode of 25 rows", adapter_vga, 25, 50, 3, 0, 0, false, 0, 25, false, true, false},
      {"Mode 3 17 18: a raw video call", adapter_vga, 25, 50, 3, 17, 18, false, 0, 25, true, false, false},
  };
  for (const auto& c : cases) {
    recording_library lib;
    settings set;
    set.adapter_kind = static_cast<std::uint16_t>(c.adapter);
    set.mode_number = c.mode;
    set.mode_function = c.function;
    set.mode_subfunction = c.subfunction;
    lib.rows = c.rows;
    lib.display_rows = c.display_rows;
    // Written before the set-up so that the last check of the loop shows row 1 surviving a row
    // switch as well as a configured mode.
    lib.write_text(1, 0, "kept", 0x07);
    set_up_screen_mode(lib, set, c.force);
    int asked = 0;
    bool bios = false, text_mode = false, window = false;
    for (const recorded_call& call : lib.calls) {
      if (call.what == recorded_call::kind::set_rows) asked = call.value;
      if (call.what == recorded_call::kind::bios_video) bios = true;
      if (call.what == recorded_call::kind::set_text_mode) text_mode = true;
      if (call.what == recorded_call::kind::message_window) window = call.number == 0x80D9;
    }
    EXPECT_EQ(asked, c.asked_rows) << c.name;
    EXPECT_EQ(lib.rows, c.rows_after) << c.name;
    EXPECT_EQ(bios, c.bios) << c.name;
    EXPECT_EQ(text_mode, c.text_mode) << c.name;
    EXPECT_EQ(window, c.failure_window) << c.name;
    // The failure path opens a window, so this catches a missing close; the next check does the
    // same for a freeze without its unfreeze.
    EXPECT_EQ(lib.open_windows(), 0) << c.name;
    EXPECT_EQ(lib.freeze_depth, 0) << c.name;
    EXPECT_EQ(lib.row_text(1).substr(0, 4), "kept") << c.name;
  }
}

// The rows a switch adds are cleared in the window colour.
TEST(ScreenMode, NewRowsAreCleared) {
  recording_library lib;
  settings set;
  set.adapter_kind = adapter_vga;
  lib.display_rows = 50;
  // Rows go up to 50 so that row 40 can be written, then back to 25 to meet the start-size
  // condition. The switch then clears rows 25 to 49, row 40 among them.
  lib.rows = 50;
  lib.write_text(40, 0, "old", 0x4F);  // left from before
  lib.rows = 25;
  set_up_screen_mode(lib, set, false);
  ASSERT_EQ(lib.rows, 50);
  EXPECT_EQ(lib.cell(40, 0).ch, ' ');
  EXPECT_EQ(lib.cell(40, 0).attr, lib.colour(colour_slot::normal));
}

}  // namespace
}  // namespace dov::kwil
