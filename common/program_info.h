// --help and --version, answered before a program does anything else.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/version.h"

namespace dov {

struct program_info {
  std::string_view name;   // as typed: "qwk2kyr"
  std::string_view usage;  // the whole --help text
  std::string_view version = version_text;
};

// When the one argument is "--help" or "--version", prints the usage text or
// the version line ("qwk2kyr (DOV) 1.00") on standard output and ends the
// program: status 0, or 1 when standard output cannot be written. No screen
// is opened and no file touched. Any other command line returns at once and
// keeps its own meaning.
inline void answer_help_or_version(int argc, char** argv, const program_info& info) {
  if (argc != 2 || argv[1] == nullptr) return;
  const std::string_view argument = argv[1];
  if (argument == "--help") {
    std::fwrite(info.usage.data(), 1, info.usage.size(), stdout);
  } else if (argument == "--version") {
    std::printf("%.*s (DOV) %.*s\n", static_cast<int>(info.name.size()), info.name.data(),
                static_cast<int>(info.version.size()), info.version.data());
  } else {
    return;
  }
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE);
}

}  // namespace dov
