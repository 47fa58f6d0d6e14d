// Qwk2Kyr's configuration reader over any "Config.Dov" / "Config.Kyr".
// Properties: the echo log name is at most 66 characters and usable as a
// plain path; a limit from the command line is kept; lines the reader
// does not know change nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "qwk2kyr/config_reader.h"
#include "qwk2kyr/text_reader.h"

namespace {

dov::qwk::config_values read(std::string_view text, std::uint16_t limit) {
  dov::qwk::config_values v;
  v.message_limit = limit;
  dov::qwk::memory_source source(text);
  dov::qwk::read_config(source, v);
  return v;
}

bool same(const dov::qwk::config_values& a, const dov::qwk::config_values& b) {
  return a.address == b.address && a.point_net == b.point_net && a.echo_log == b.echo_log &&
         a.message_limit == b.message_limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const dov::qwk::config_values v = read(text, 65535);
  dov::fuzz::check(v.echo_log.size() <= dov::qwk::max_echo_log_name, "an echo log name over 66 characters");
  dov::fuzz::check(v.echo_log.find_first_of(std::string_view(" *+,;>?|\0\r\n", 11)) == std::string::npos,
                   "an echo log name that cannot be a file name");
  dov::fuzz::check(v.message_limit != 0, "a limit of 0 messages");

  const dov::qwk::config_values kept = read(text, 100);
  dov::fuzz::check(kept.message_limit == 100, "the command line's limit was overridden");

  const dov::qwk::config_values with_junk = read("Unknown_Key 1 2 3\r\nDOV_Addressless\n" + std::string(text), 65535);
  dov::fuzz::check(same(v, with_junk), "an unknown line changed the configuration");
  return 0;
}
