// Kwil: the reply editor.
#include "platform/screen.h"

int main() {
  dov::screen::init();
  return 0;
}
