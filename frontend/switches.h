// The front end's command-line switches: a slash, one letter and a value
// without a blank.
#pragma once

#include <string>
#include <vector>

#include "frontend/settings.h"

namespace dov::frontend {

enum class switch_result {
  ok,
  source_too_long  // a /s argument longer than 80 characters: fatal 5
};

// Applies every argument in order (a later switch overrides an earlier
// one). Unknown arguments and unknown values are ignored. Stops at the
// first /s argument that is too long.
switch_result read_switches(const std::vector<std::string>& args, settings& s);

}  // namespace dov::frontend
