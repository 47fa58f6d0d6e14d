// The chain of dialogs that chooses the conversion, the source and the
// options when no /c switch chose the conversion.
#pragma once

#include "frontend/settings.h"

namespace dov::frontend {

// Runs the dialogs the chosen conversion needs and writes their answers
// into `s`. Returns the conversion number 0..11, or no_conversion when the
// user pressed Esc (the question box is then left open). A list that
// fails ends the program with fatal error 4; a chosen path longer than a
// source may be, with fatal error 5.
int run_dialogs(settings& s, int rows);

}  // namespace dov::frontend
