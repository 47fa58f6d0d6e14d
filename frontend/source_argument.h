// The first converter argument, formed from the source text.
#pragma once

#include <string>

#include "frontend/settings.h"

namespace dov::frontend {

struct source_argument {
  int error_code = 0;  // 0, or the fatal error code (1 or 5)
  std::string detail;  // the fatal error's detail
  std::string text;    // the argument when error_code is 0
};

// Conversions 1, 4, 5 and 8 take a directory (the source text, or the
// current directory when it is empty) followed by their mask; the others
// take the source text or their default name. `current_dir` is "" when the
// current directory cannot be had or is longer than the 80 characters a
// source may hold.
source_argument make_source_argument(int conversion, const std::string& source, char node,
                                     const std::string& current_dir);

}  // namespace dov::frontend
