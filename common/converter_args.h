// The seven-argument vector a converter is started with, or the
// reader-started mode when the mail reader starts it without one.
#pragma once

#include <cstdint>
#include <string>

namespace dov {

struct converter_args {
  std::string program_path;       // argument 0: the running executable's absolute path
  std::string source;             // argument 1 (kept whole, never cut)
  char node = '1';                // first character of argument 2 (usable_node)
  std::uint16_t sort_order = 0;   // argument 3 (read by no converter here)
  std::uint16_t append = 0;       // argument 4
  std::uint16_t read = 0;         // argument 5
  std::uint16_t screen_attribute = 0x07;  // argument 6
  std::uint16_t message_limit = 65535;    // argument 7
  bool started_by_reader = false;
};

// Which arguments a converter takes from the vector.
enum class converter_kind {
  qwk2kyr,  // 1, 2, 4, 5, 6 and 7; reader-mode attribute 0x07
  kyr2rep,  // 1, 2 and 6; reader-mode attribute 0x0B
  other     // the further converters (ReFlag, UnPost, Esc2Txt): as qwk2kyr
};

// A node character that cannot stand in a file name here ('/', a control
// character, a blank) gives the default '1'.
constexpr char usable_node(char node) {
  return static_cast<unsigned char>(node) <= ' ' || node == '/' || node == '\x7f' ? '1' : node;
}

// Reads the vector. With any count other than seven and "$$Active.Kyr" (an
// ordinary file) in the current directory: reader mode with the built-in
// values (screen attribute 0x0B for Kyr2Rep, else 0x07). Otherwise
// fatal error 21 with the program path. Sets run() from the result.
converter_args read_converter_args(int argc, const char* const* argv, converter_kind kind);

// A converter's first step: the screen initialised, the cursor hidden,
// then the vector read as above.
converter_args start_converter(int argc, const char* const* argv, converter_kind kind);

}  // namespace dov
