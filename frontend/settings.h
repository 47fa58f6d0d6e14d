// What the front end keeps for the whole run: the settings that the
// switches and the dialogs fill and the launch turns into the converter's
// arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace dov::frontend {

constexpr int no_conversion = 99;
// A source may be as long as the platform lets a path be.
constexpr std::size_t max_source_length = files::max_path_length;

// The node characters, in the order the node question offers them.
constexpr std::string_view node_alphabet = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct settings {
  int conversion = no_conversion;  // 0..11, or no_conversion
  std::string source;              // at most max_source_length characters
  char node = '1';
  int sort_order = 0;              // 0 none, 1 date, 2 writer, 3 subject, 4 area
  int append = 0;                  // 0 or 1
  int read = 0;                    // 0 or 1
  std::uint16_t message_limit = 65535;
  std::uint8_t screen_attribute = 0x07;
};

// The node character as shown and passed on: '1' for anything outside the
// alphabet.
char shown_node(char node);

}  // namespace dov::frontend
