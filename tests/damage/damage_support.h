// Shared by the damaged-input tests: the files of a directory as bytes,
// to show that a failed run left them exactly as they were.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace dov::test {

// Every ordinary file of `dir` (not recursive): name -> bytes.
using dir_snapshot = std::map<std::string, std::string>;
dir_snapshot snapshot(const std::string& dir);

// The names whose bytes differ between two snapshots, or that are in one
// only ("" when none), for a readable failure.
std::string differences(const dir_snapshot& before, const dir_snapshot& after);

// Runs a converter with the seven arguments in `cwd`; its screen goes to
// a video file of its own, so nothing is written beside the packet.
run_result run_converter(const std::string& program, const std::string& cwd, const std::vector<std::string>& args);

// "source node sort append read attribute limit" for a converter.
std::vector<std::string> converter_args(const std::string& source, const std::string& append = "0");

}  // namespace dov::test
