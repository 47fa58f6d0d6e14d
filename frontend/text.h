// Small text helpers: DOS letter case (ASCII letters only) and the
// code page 437 form of names that come from the file system.
#pragma once

#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace dov::frontend {

using dov::ascii_lower;
using dov::ascii_upper;
using dov::equal_ignoring_case;

// Shown in place of a character that code page 437 cannot show.
constexpr char placeholder_char = '?';

// A file-system name (UTF-8 as a rule) as code page 437 bytes for the
// screen: each character that code page 437 has becomes its byte; control
// characters, characters it lacks and bytes that are not UTF-8 become
// placeholder_char.
std::string displayable_name(std::string_view name);

}  // namespace dov::frontend
