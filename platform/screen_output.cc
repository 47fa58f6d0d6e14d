// Whether the screen goes anywhere; kept apart from the terminal writer so
// callers can ask before the screen is taken over.
#include <unistd.h>

#include <cstdlib>

#include "platform/screen.h"

namespace dov::screen {

bool has_output() {
  const char* video = std::getenv("DOV_VIDEO");
  return ::isatty(STDOUT_FILENO) == 1 || (video != nullptr && *video != '\0');
}

}  // namespace dov::screen
