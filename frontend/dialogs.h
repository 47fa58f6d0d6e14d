// The chain of dialogs that chooses the conversion, the source and the
// options when no /c switch chose the conversion.
#pragma once

#include "frontend/settings.h"

namespace dov::frontend {

// Runs the dialogs the chosen conversion needs and writes their answers
// into `s`. Returns the conversion number 0..11, or no_conversion when the
// user pressed Esc (the question box is then left open). Without a screen
// to show them on, stops at once (stop_without_screen). A conversion whose
// converter is missing ends with fatal error 20 right after the menu; a
// list that fails, with fatal error 4; a source picker that cannot start,
// with 6; a chosen path longer than a source may be, with 5.
int run_dialogs(settings& s, int rows);

}  // namespace dov::frontend
