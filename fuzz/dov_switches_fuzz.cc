// The front end's command line and the names it shows: any argument
// vector (arguments split at zero bytes) read as switches, then turned
// into a converter's arguments; the same bytes as a file name for the
// picker. The settings must stay in their ranges and the arguments in the
// converter contract's forms.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/file_picker.h"
#include "frontend/launch.h"
#include "frontend/switches.h"
#include "frontend/text.h"
#include "fuzz/fuzz_support.h"

namespace fe = dov::frontend;
using dov::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const std::size_t zero = input.find('\0', start);
    args.emplace_back(input.substr(start, zero - start));
    if (zero == std::string_view::npos) break;
    start = zero + 1;
  }

  fe::settings s;
  if (fe::read_switches(args, s) == fe::switch_result::ok) {
    check(s.source.size() <= fe::max_source_length, "source longer than a path may be");
    check(s.conversion == fe::no_conversion || (s.conversion >= 0 && s.conversion < 12), "conversion out of range");
    check(s.sort_order >= 0 && s.sort_order <= 4, "sort order out of range");
    check(s.append == 0 || s.append == 1, "append flag out of range");
    check(s.read == 0 || s.read == 1, "read flag out of range");
    if (s.conversion == fe::no_conversion) s.conversion = static_cast<int>(size % 12);
    const fe::launch_plan plan = fe::plan_launch(s, "/opt/dov/dov", "/mail");
    if (plan.error_code == 0) {
      check(plan.args.size() == 7, "not seven arguments");
      check(!plan.args[0].empty(), "empty source argument");
      check(plan.args[1].size() == 1 && fe::node_alphabet.find(plan.args[1][0]) != std::string_view::npos,
            "node outside the alphabet");
      check(plan.program_path.rfind("/opt/dov/", 0) == 0, "converter outside the program directory");
    } else {
      check(plan.error_code == 1 && s.conversion == 11 && s.source.empty(), "unexpected launch error");
    }
  }

  const std::string shown = fe::displayable_name(input);
  check(shown.size() <= input.size(), "shown name longer than the name");
  for (char c : shown) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "control character shown");
  const std::vector<dov::files::dir_entry> raw = {{std::string(input), false}, {std::string(input), true}};
  const auto listing = fe::picker_listing(raw, "*.*", false, [](const std::string&) { return true; });
  check(!listing.empty() && listing.size() <= 3, "listing size");
  // The picker's title fits its border whatever the directory's name.
  for (std::size_t room : {std::size_t{0}, std::size_t{2}, std::size_t{26}})
    check(fe::picker_title("/" + std::string(input), "*.*", room).size() <= room, "title wider than its room");
  return 0;
}
