// Test helper: fatal_probe CODE DETAIL [ATTR LIMIT READER]
// Fills the screen with a pattern, sets the run state and ends through
// fatal_error, so a test can read the box from the DOV_VIDEO file.
#include <cstdlib>

#include "common/fatal_error.h"
#include "common/run_state.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  dov::screen::init();
  if (argc < 3) return 2;
  const int code = static_cast<int>(std::strtol(argv[1], nullptr, 10));
  dov::run_state& r = dov::run();
  if (argc > 3) r.screen_attribute = static_cast<std::uint8_t>(std::strtoul(argv[3], nullptr, 0));
  if (argc > 4) r.message_limit = static_cast<std::uint16_t>(std::strtoul(argv[4], nullptr, 0));
  if (argc > 5) r.started_by_reader = argv[5][0] == '1';
  // Something under the box, so blanking (or leaving it) shows.
  for (int row = 0; row < dov::screen::rows(); ++row)
    for (int col = 0; col < dov::screen::columns; ++col) dov::screen::put(row, col, '.', 0x17);
  dov::screen::show_cursor(false);
  dov::fatal_error(code, argv[2]);
}
