// Kyr2Rep: the reader's replies become a QWK reply packet.
#include "common/converter_args.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  dov::screen::init();
  dov::read_converter_args(argc, argv, dov::converter_kind::kyr2rep);
  return 0;
}
