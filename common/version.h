// The package version, shown on the title row, in the farewell and written
// into the converters' files.
#pragma once

namespace dov {

constexpr const char* version_text = "1.00";
// The first, third and fourth characters of version_text: written into the
// user file and the default bag identifier.
constexpr const char* version_code = "100";

}  // namespace dov
