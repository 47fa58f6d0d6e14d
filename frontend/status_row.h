// The status row (the screen's last row, in 0x1F): converter name, node,
// flags and sort label, then prompts or the source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/settings.h"

namespace dov::frontend {

constexpr std::uint8_t status_attr = 0x1F;
constexpr int status_prompt_column = 35;
constexpr int status_prompt_width = 40;
constexpr int status_source_width = 44;

struct placed_text {
  int column;
  std::string text;
};

// 8 blanks, a vertical line, 24 blanks, a vertical line, 46 blanks.
std::string status_template();
// "Node" and the node, "Append", "Read" or "UnRead", the sort label.
std::vector<placed_text> status_fields(const settings& s);
// The converter's name at column 0 and the source cut to 44 characters.
std::vector<placed_text> status_launch_fields(const std::string& converter, const std::string& source);

// Writing onto the screen's last row.
void show_status_template();
void show_status(const std::vector<placed_text>& fields);
void show_prompt(const std::string& prompt);  // padded to 40 by the caller's texts
void clear_prompt();
// The 40 characters the prompt's place shows now.
std::string shown_prompt();

}  // namespace dov::frontend
