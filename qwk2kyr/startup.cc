#include "qwk2kyr/startup.h"

#include "common/fatal_error.h"
#include "common/run_lock.h"
#include "common/run_state.h"
#include "qwk2kyr/progress_screen.h"

namespace dov::qwk {

void take_mailbag_directory() { lock_and_recover("", journal_name); }

void open_progress_screen(const run_settings& s) {
  if (!paint_screen(s.started_by_reader)) fatal_error(error::no_memory, "");
}

config_values read_configuration(run_settings& s) {
  config_values values;
  values.message_limit = s.message_limit;
  load_config(s.program_dir, values);
  s.message_limit = values.message_limit;
  run().message_limit = values.message_limit;
  return values;
}

}  // namespace dov::qwk
