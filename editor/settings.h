// The editor's settings: one set per run, filled at start-up (mostly by
// the configuration files) and read by the rest of the editor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dov::kwil {

constexpr std::uint16_t max_text_limit = 65500;
constexpr std::uint16_t default_message_pause = 3;
constexpr int macro_slots = 8;
constexpr std::size_t macro_length = 80;

struct settings {
  std::uint16_t text_limit = max_text_limit;         // bytes of the text buffer
  std::uint16_t message_pause = default_message_pause;  // seconds
  bool mono_dim = false;
  bool quote_check_off = false;
  bool insert_reversed = false;                      // Insert and F9 swapped
  std::uint16_t mode_number = 0;                     // start-up screen mode
  std::uint16_t mode_function = 0;
  std::uint16_t mode_subfunction = 0;
  // Macro texts ("_" already a blank, "|" a line feed); empty = unused.
  std::array<std::string, macro_slots> macros;
  bool mouse = true;
  std::int32_t start_seconds = 0;                    // time of day at start
  std::string saved_directory;                       // current directory at start
  std::uint8_t background_bits = 0;                  // window colour & 0x70
  int startup_rows = 25;
  int startup_mode = 3;
  std::uint16_t adapter_kind = 0;
  std::string shell_command;
};

}  // namespace dov::kwil
