// Running the built qwk2kyr in a scratch directory and reading its screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace dov::test {

struct qwk_run {
  run_result result;
  video_image screen;
  bool has_screen = false;
};

// Runs qwk2kyr in `cwd` with DOV_ROWS `rows`, the given arguments and a
// DOV_VIDEO file of its own (holding `start_screen` when not empty).
qwk_run run_qwk2kyr(const std::string& cwd, const std::vector<std::string>& args, int rows = 25,
                    const std::vector<std::uint8_t>& start_screen = {});
// The seven arguments for a packet: source, node, sort order, append,
// read, screen attribute, message limit.
std::vector<std::string> qwk_args(const std::string& source, const std::string& node = "1",
                                  const std::string& append = "0", const std::string& read = "0",
                                  const std::string& attr = "7", const std::string& limit = "65535");

// The interior text of a row of the progress box (49 columns from 15).
std::string box_text(const video_image& s, int box_row);
// The characters of a row starting at a column.
std::string row_from(const video_image& s, int row, int col, int length);

// A minimal good packet: CONTROL.DAT with one conference and MESSAGES.DAT
// with its producer block only.
void write_minimal_packet(const std::string& dir);

}  // namespace dov::test
