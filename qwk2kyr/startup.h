// Start-up steps that tie the settings to the screen and the run state.
#pragma once

#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/run_settings.h"

namespace dov::qwk {

// Paints the screen and opens the progress box; fatal error 4 when the
// box cannot be opened.
void open_progress_screen(const run_settings& s);

// Reads the configuration; a limit it sets becomes the run's limit (the
// one fatal error 22 shows).
config_values read_configuration(run_settings& s);

}  // namespace dov::qwk
