// Whether the screen goes anywhere; callers may ask before the screen is
// taken over.
#include <cstdlib>

#include "platform/screen.h"
#include "platform/terminal.h"

namespace dov::screen {

bool has_output() {
  const char* video = std::getenv("DOV_VIDEO");
  return terminal::output_is_terminal() || (video != nullptr && *video != '\0');
}

}  // namespace dov::screen
