#include "common/converter_args.h"

#include "common/decimal.h"
#include "common/fatal_error.h"
#include "common/run_state.h"
#include "common/window.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/screen.h"

namespace dov {
namespace {

constexpr int vector_size = 7;  // arguments after the program path
constexpr const char* reader_marker = "$$Active.Kyr";
constexpr std::uint16_t qwk2kyr_reader_attribute = 0x07;
constexpr std::uint16_t kyr2rep_reader_attribute = 0x0B;

bool reader_is_running() { return files::is_ordinary_file(files::resolve(reader_marker)); }

}  // namespace

converter_args read_converter_args(int argc, const char* const* argv, converter_kind kind) {
  converter_args a;
  // The own path is the running executable's absolute path, whatever
  // name the starter gave in argument 0.
  a.program_path = process::own_path();
  if (a.program_path.empty() && argc > 0 && argv != nullptr && argv[0] != nullptr) a.program_path = argv[0];

  if (argc == vector_size + 1) {
    // The source is kept whole: cutting a long one to the old 79-character
    // field would silently name another path.
    a.source = argv[1];
    // An empty node argument keeps the default rather than a NUL node; one
    // that cannot stand in a file name is the default too.
    if (argv[2][0] != '\0') a.node = usable_node(argv[2][0]);
    a.screen_attribute = read_decimal(argv[6]);
    if (kind != converter_kind::kyr2rep) {
      a.append = read_decimal(argv[4]);
      a.read = read_decimal(argv[5]);
      a.message_limit = read_decimal(argv[7]);
    }
  } else if (reader_is_running()) {
    a.started_by_reader = true;
    a.screen_attribute =
        kind == converter_kind::kyr2rep ? kyr2rep_reader_attribute : qwk2kyr_reader_attribute;
  } else {
    fatal_error(error::wrong_argument_count, a.program_path);
  }

  run_state& r = run();
  r.screen_attribute = static_cast<std::uint8_t>(a.screen_attribute);  // an attribute is one byte
  r.message_limit = a.message_limit;
  r.started_by_reader = a.started_by_reader;
  return a;
}

converter_args start_converter(int argc, const char* const* argv, converter_kind kind) {
  screen::init();
  win::hide_cursor();
  return read_converter_args(argc, argv, kind);
}

}  // namespace dov
