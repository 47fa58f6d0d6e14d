// Running one of the converters with the seven arguments and reading back
// the screen it left.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace dov::test {

struct screen_run {
  run_result result;
  std::string screen;  // the text of every row of the last screen, one line each
};

// Runs `program` in `cwd` with `args` on a 25-row screen kept in a video
// file of its own directory, so nothing is written beside the files.
screen_run run_on_screen(const std::string& program, const std::string& cwd, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// "source node sort append read attribute limit" as the front end passes
// them.
std::vector<std::string> seven_args(const std::string& source, const std::string& append = "0",
                                    const std::string& read = "0");

}  // namespace dov::test
