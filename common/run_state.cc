/*
 * Keeps the program's one run state, built on the first call to run() and shared by reference.
 */
#include "common/run_state.h"

namespace dov {

run_state& run() {
  static run_state state;
  return state;
}

}  // namespace dov
