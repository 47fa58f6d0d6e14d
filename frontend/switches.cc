/*
 * Reads the command line into the settings. Each switch is a slash, a letter in either case and a
 * value joined to it, as in /c3 or /oDate. Later switches overwrite earlier ones, and a name or
 * number that matches nothing leaves the setting as it was.
 */
#include "frontend/switches.h"

#include <array>
#include <string_view>

#include "common/decimal.h"
#include "frontend/conversions.h"
#include "frontend/text.h"

namespace dov::frontend {
namespace {

// Index of the whole, case-ignored match of `value` in `names` or in the
// decimal numbers 0..names.size()-1; -1 when none.
template <std::size_t n>
int match_name_or_number(std::string_view value, const std::array<std::string_view, n>& names) {
  // Numbers must be written plainly: "3" matches index 3, "03" does not.
  for (std::size_t i = 0; i < n; ++i)
    if (equal_ignoring_case(value, names[i]) || value == std::to_string(i)) return static_cast<int>(i);
  return -1;
}

constexpr std::array<std::string_view, 2> read_names = {"None", "Read"};
// The position is the sort_order value, so /oDate and /o1 both store 1.
constexpr std::array<std::string_view, 5> sort_names = {"None", "Date", "Name", "Subject", "Area"};

std::array<std::string_view, conversion_count> converter_names() {
  std::array<std::string_view, conversion_count> names;
  for (int i = 0; i < conversion_count; ++i) names[static_cast<std::size_t>(i)] = conversions[static_cast<std::size_t>(i)].converter;
  return names;
}

}  // namespace

switch_result read_switches(const std::vector<std::string>& args, settings& s) {
  static const auto conversion_names = converter_names();
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '/') continue;
    const std::string_view value = std::string_view(arg).substr(2);
    switch (ascii_lower(arg[1])) {
      case 'a':
        s.append = 1;
        break;
      case 'c':
        if (const int n = match_name_or_number(value, conversion_names); n >= 0) s.conversion = n;
        break;
      case 'f':
        if (const int n = match_name_or_number(value, read_names); n >= 0) s.read = n;
        break;
      case 'l':
        s.message_limit = read_decimal(value);
        break;
      case 'n':
        // Stored unchecked; shown_node later turns a character outside the alphabet into '1'.
        if (!value.empty()) s.node = ascii_upper(value[0]);
        break;
      case 'o':
        if (const int n = match_name_or_number(value, sort_names); n >= 0) s.sort_order = n;
        break;
      case 's':
        // Stops at once: switches before this one have taken effect, those after it are not read.
        if (value.size() > max_source_length) return switch_result::source_too_long;
        if (!value.empty()) s.source = std::string(value);
        break;
      default:
        break;
    }
  }
  return switch_result::ok;
}

// Case matters here: 'B' is kept, but 'b' and '0' become '1'.
char shown_node(char node) { return node_alphabet.find(node) == std::string_view::npos ? '1' : node; }

}  // namespace dov::frontend
