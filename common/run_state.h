// What every program of the package keeps for the whole run and what the
// fatal error routine takes from it.
#pragma once

#include <cstdint>

namespace dov {

struct run_state {
  std::uint8_t screen_attribute = 0x07;
  std::uint16_t message_limit = 65535;
  bool started_by_reader = false;
};

// The one run state of this program.
run_state& run();

}  // namespace dov
