// The DOV_KEYS script parser over any script. Properties: an error names a
// line of the script; a good script keeps its events when a comment line
// is added; the bytes of the input's first part, written as a quoted
// text of \xNN escapes, come back as exactly those keys.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/key_script.h"

namespace {

bool same_events(const dov::keyboard::script_parse& a, const dov::keyboard::script_parse& b) {
  if (a.events.size() != b.events.size()) return false;
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    const auto& x = a.events[i];
    const auto& y = b.events[i];
    if (x.kind != y.kind || x.key != y.key || x.buttons != y.buttons || x.changed != y.changed ||
        x.column != y.column || x.row != y.row)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const dov::keyboard::script_parse p = dov::keyboard::parse_key_script(text);
  if (!p.error.empty()) {
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    dov::fuzz::check(p.error_line >= 1 && static_cast<std::size_t>(p.error_line) <= lines,
                     "an error on a line the script does not have");
  } else {
    const dov::keyboard::script_parse q = dov::keyboard::parse_key_script(std::string(text) + "\n# end\n");
    dov::fuzz::check(q.error.empty() && same_events(p, q), "a comment line changed a good script");
    for (const auto& e : p.events)
      if (e.kind == dov::keyboard::event_kind::key)
        dov::fuzz::check(e.key >= -0xFF && e.key <= 0xFF, "a key code out of range");
  }

  std::string quoted = "\"";
  std::string bytes;
  for (std::size_t i = 0; i < size && i < 32; ++i) {
    if (data[i] == 0) continue;
    char esc[5];
    std::snprintf(esc, sizeof esc, "\\x%02X", data[i]);
    quoted += esc;
    bytes += static_cast<char>(data[i]);
  }
  quoted += '"';
  const dov::keyboard::script_parse r = dov::keyboard::parse_key_script(quoted);
  dov::fuzz::check(r.error.empty() && r.events.size() == bytes.size(), "escaped bytes not taken as keys");
  for (std::size_t i = 0; i < bytes.size(); ++i)
    dov::fuzz::check(r.events[i].key == static_cast<std::uint8_t>(bytes[i]), "an escaped byte changed");
  return 0;
}
