// Placeholder: the error box lands with the common work.
#include "common/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen.h"

namespace dov {

const char* error_message(int) { return ""; }
error_box_texts error_box_lines(int, std::string_view, std::uint16_t) { return {}; }

void fatal_error(int code, std::string_view detail) {
  std::fprintf(stderr, "error %d: %.*s\n", code, static_cast<int>(detail.size()), detail.data());
  screen::finish();
  std::exit(code == 22 ? 0 : code);
}

}  // namespace dov
