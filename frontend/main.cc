// Dov: the conversion menu that starts the chosen converter.
#include "platform/screen.h"

int main() {
  dov::screen::init();
  return 0;
}
