// Placeholder until the key decoder and DOV_KEYS scripts land.
#include "platform/keyboard.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen.h"

namespace dov::keyboard {

int alt_letter(char letter) {
  static const char row[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  const char lower = static_cast<char>(letter | 0x20);
  for (int i = 0; i < static_cast<int>(sizeof row); ++i)
    if (row[i] == lower) return -(0x10 + i);
  return 0;
}

event next_event() {
  screen::finish();
  std::fputs("key script exhausted\n", stderr);
  std::exit(124);
}
int read_key() { return next_event().key; }
bool key_waiting() { return false; }
void want_mouse(bool) {}

}  // namespace dov::keyboard
