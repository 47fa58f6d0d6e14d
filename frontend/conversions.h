// The twelve conversions: converter program, menu row, and which dialogs
// each one runs.
#pragma once

#include <array>
#include <string_view>

namespace dov::frontend {

constexpr int conversion_count = 12;

struct conversion {
  std::string_view converter;    // program name, as the user types it
  std::string_view menu_row;     // the conversion menu's row (41 characters)
  std::string_view picker_mask;  // "" when the source picker is not run
  bool keeps_directory;          // the source is the chosen file's directory
  bool asks_node, asks_sort, asks_append, asks_read;
};

extern const std::array<conversion, conversion_count> conversions;

}  // namespace dov::frontend
