// Placeholder: the argument contract lands with the common work.
#include "common/converter_args.h"

#include "common/decimal.h"
#include "common/fatal_error.h"
#include "common/run_state.h"

namespace dov {

converter_args read_converter_args(int argc, const char* const* argv, converter_kind) {
  converter_args a;
  a.program_path = argc > 0 ? argv[0] : "";
  if (argc != 8) fatal_error(21, a.program_path);
  a.source = argv[1];
  a.node = argv[2][0];
  a.append = read_decimal(argv[4]);
  a.read = read_decimal(argv[5]);
  a.screen_attribute = read_decimal(argv[6]);
  a.message_limit = read_decimal(argv[7]);
  return a;
}

}  // namespace dov
