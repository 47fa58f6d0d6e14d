// Starting the converter in the front end's place.
#pragma once

#include <string>
#include <vector>

#include "frontend/settings.h"

namespace dov::frontend {

struct launch_plan {
  int error_code = 0;  // 0, or the fatal error code that stops the launch
  std::string detail;
  std::string converter;           // "Qwk2Kyr"
  std::string program_path;        // converter_file()
  std::vector<std::string> args;   // the seven arguments after the path
};

// The converter's path and arguments for the final settings. `own_path`
// is the front end's own program path, `current_dir` the current
// directory ("" when it cannot be had).
launch_plan plan_launch(const settings& s, const std::string& own_path, const std::string& current_dir);

// The file the front end looks for as conversion's converter: its name in
// lower case, as programs are named here, in the front end's own
// directory. Found with or without ".Exe", letter case ignored. "" for a
// number that is no conversion.
std::string converter_file(int conversion, const std::string& own_path);

// Whether conversion's converter is there, found as require_converter finds it.
bool converter_present(int conversion);

// Fatal error 20 with "file (2)" unless conversion's converter is there:
// checked as soon as the conversion is known, before its questions.
void require_converter(int conversion);

// Shows the converter and its source on the status row, closes the logo
// window and starts the converter in place. Does not return: when the
// start fails, fatal error 20 with "file (error number)".
[[noreturn]] void launch(const settings& s);

}  // namespace dov::frontend
