// The package version, shown on the title row, in the farewell and written
// into the converters' files.
#pragma once

namespace dov {

constexpr const char* version_text = "1.00";

}  // namespace dov
