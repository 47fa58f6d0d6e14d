// Small text helpers: DOS letter case (ASCII letters only) and the
// code page 437 form of names that come from the file system.
#pragma once

#include <string>
#include <string_view>

namespace dov::frontend {

char ascii_upper(char c);
char ascii_lower(char c);
std::string ascii_upper(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// Shown in place of a character that code page 437 cannot show.
constexpr char placeholder_char = '?';

// A file-system name (UTF-8 as a rule) as code page 437 bytes for the
// screen: each character that code page 437 has becomes its byte; control
// characters, characters it lacks and bytes that are not UTF-8 become
// placeholder_char.
std::string displayable_name(std::string_view name);

}  // namespace dov::frontend
