// Kyr2Rep's reading of the reader's "Config.Kyr". Properties: the archiver
// row is one of the table's rows; the bundle path is empty or a usable
// directory prefix of at most 81 characters; the width is 77 or 72; lines
// of no known key change nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/kyr_config.h"
#include "fuzz/fuzz_support.h"

namespace {

bool known_program(const std::string& p) {
  static const char* const names[] = {"PKZip", "PKUnZip", "Arj", "LHA", "Pak", "PKArc", "PKUnArc",
                                      "PKPak", "PKUnPak", "PKPakJr", "PKUnPakJ", "Zoo"};
  for (const char* n : names)
    if (p == n) return true;
  return false;
}

bool same(const dov::config::kyr_config& a, const dov::config::kyr_config& b) {
  return a.bundle_path == b.bundle_path && a.archiver == b.archiver && a.wrap_width == b.wrap_width &&
         a.names_proper == b.names_proper && a.names_upper == b.names_upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  dov::config::kyr_config c;
  dov::config::apply_config_text(c, text);
  dov::fuzz::check(known_program(c.archiver.pack_program) && known_program(c.archiver.unpack_program),
                   "an archiver the table does not have");
  dov::fuzz::check(c.bundle_path.size() <= dov::config::bundle_path_limit + 1, "a bundle path over 81 characters");
  if (!c.bundle_path.empty()) {
    dov::fuzz::check(c.bundle_path.back() == '/' || c.bundle_path.back() == ':', "a bundle path without its separator");
    dov::fuzz::check(c.bundle_path.find_first_of(" *+,;>?|") == std::string::npos, "a bundle path with a blank or wildcard");
  }
  dov::fuzz::check(c.wrap_width == 77 || c.wrap_width == 72, "a width other than 77 or 72");

  dov::config::kyr_config d;
  dov::config::apply_config_text(d, "Colours 1 2 3\r\nPacker_ ARJ\r\n" + std::string(text));
  dov::fuzz::check(same(c, d), "a line of no known key changed the configuration");
  return 0;
}
