// A tiny program for the real-terminal tests: draws a few cells in a few
// attributes, leaves the cursor at row 22 and ends (or waits for a key
// when given "wait").
#include <cstring>

#include "platform/keyboard.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  namespace screen = dov::screen;
  screen::init();
  const char* text = "\xC9\xCD Hello \x01 \xCD\xBB";
  const unsigned char attrs[] = {0x1E, 0x4F, 0x8C, 0x07};
  for (int i = 0; text[i]; ++i) screen::put(10, 30 + i, static_cast<unsigned char>(text[i]), attrs[i % 4]);
  for (int c = 0; c < 80; ++c) screen::put(0, c, static_cast<unsigned char>('0' + c % 10), 0x70);
  screen::set_cursor(22, 0);
  if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
    const int key = dov::keyboard::read_key();
    screen::put(12, 30, 'K', 0x0A);
    screen::put(12, 32, static_cast<unsigned char>(key < 0 ? '-' : key), 0x0A);
  }
  return 0;
}
