// The editor's screen mode: a configured text mode, or as many rows as
// the display offers (50 on a VGA-class display, 43 on an EGA-class one).
#pragma once

#include "editor/library.h"
#include "editor/settings.h"

namespace dov::kwil {

// Message numbers of the screen mode set-up.
namespace msg {
constexpr std::uint16_t cannot_show_rows = 0x80D9;  // rows asked
}  // namespace msg

// Sets up the screen mode: the configured mode (a raw video call for
// "Mode b f s", else text mode b) with the screen text kept; without one,
// 50 or 43 rows when the adapter can show them and the screen has 25 (or
// `force` is set, after a DOS shell), the new rows cleared in the window
// colour. A failure shows message 0x80D9 for message_pause seconds.
void set_up_screen_mode(library& lib, const settings& set, bool force);

}  // namespace dov::kwil
