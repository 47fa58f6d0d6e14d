// The DOS wildcard matcher over any pattern and name (split at the first
// zero byte). It must agree with itself when letter case changes, and a
// name without wildcards must match itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view pattern = input.substr(0, zero);
  const std::string_view name = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  const bool match = dov::files::wildcard_match(pattern, name);
  dov::fuzz::check(dov::files::wildcard_match(upper(pattern), name) == match, "pattern case changed the match");
  dov::fuzz::check(dov::files::wildcard_match(pattern, upper(name)) == match, "name case changed the match");
  if (name.find_first_of("*?") == std::string_view::npos)
    dov::fuzz::check(dov::files::wildcard_match(name, name), "a plain name does not match itself");
  dov::fuzz::check(dov::files::wildcard_match("*.*", name), "*.* does not match every name");
  return 0;
}
