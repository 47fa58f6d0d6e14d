// Start-up steps that tie the settings to the screen and the run state.
#pragma once

#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

// The journal of the run's unit of work, in the current directory (a
// dot-file: no directory search shows it).
constexpr const char* journal_name = ".DOVUNDO";

// The current directory (where the mailbag is written) for this run alone,
// before any file is touched: fatal error 23 with its name when another
// run holds it. Then a run killed there is undone (its temporaries
// removed, the files it extended cut back) or, when it was killed after
// its mailbag was whole, finished (the packet deleted).
void take_mailbag_directory();

// Paints the screen and opens the progress box; fatal error 4 when the
// box cannot be opened.
void open_progress_screen(const run_settings& s);

// Reads the configuration; a limit it sets becomes the run's limit (the
// one fatal error 22 shows).
config_values read_configuration(run_settings& s);

}  // namespace dov::qwk
