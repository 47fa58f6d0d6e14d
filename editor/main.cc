// Kwil: the reply editor.
#include <cstdio>

#include "platform/screen.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("\n\r\"KWIL\" Requires a filename to edit on the command-line\n\r", stdout);
    return 1;
  }
  dov::screen::init();
  return 0;
}
