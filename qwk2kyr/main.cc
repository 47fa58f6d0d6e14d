// Qwk2Kyr: an unpacked QWK packet becomes a Kyr mailbag.
#include "common/converter_args.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  dov::screen::init();
  dov::read_converter_args(argc, argv, dov::converter_kind::qwk2kyr);
  return 0;
}
