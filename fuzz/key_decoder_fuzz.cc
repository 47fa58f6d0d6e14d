// The terminal key decoder over any byte stream, consumed the way the
// keyboard loop consumes it. The first byte says after how many bytes the
// stream is known to be complete (`final`); before that a cut sequence may
// only ask for more bytes.
//
// Properties: every call makes progress or asks for more; `final` never
// asks for more; an event found on the bytes that have arrived so far is
// the event found once more bytes have arrived (so the arrival of bytes in
// pieces never changes the keys).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

using dov::keyboard::decoded;

bool same(const decoded& a, const decoded& b) {
  return a.what == b.what && a.used == b.used && a.ev.kind == b.ev.kind && a.ev.key == b.ev.key &&
         a.ev.buttons == b.ev.buttons && a.ev.changed == b.ev.changed && a.ev.column == b.ev.column &&
         a.ev.row == b.ev.row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t prefix_step = data[0] % 7 + 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  dov::keyboard::key_decoder decoder;
  while (!rest.empty()) {
    dov::keyboard::key_decoder probe = decoder;
    const decoded d = decoder.decode(rest, true);
    dov::fuzz::check(d.what == decoded::result::event || d.what == decoded::result::skip,
                     "a final decode that gives no event and no skip");
    dov::fuzz::check(d.used >= 1 && d.used <= rest.size(), "a decode that uses no bytes or too many");
    if (d.what == decoded::result::event && d.ev.kind == dov::keyboard::event_kind::key)
      dov::fuzz::check(d.ev.key != 0 && d.ev.key >= -0xFF && d.ev.key <= 0xFF, "a key outside the PC's codes");
    if (d.what == decoded::result::event && d.ev.kind == dov::keyboard::event_kind::mouse) {
      dov::fuzz::check(d.ev.column >= 0 && d.ev.row >= 0, "a mouse event off the screen");
      dov::fuzz::check((d.ev.buttons & ~3) == 0 && (d.ev.changed & ~3) == 0, "mouse buttons out of range");
      dov::fuzz::check(d.ev.wheel >= -1 && d.ev.wheel <= 1 && (d.ev.wheel == 0 || d.ev.changed == 0),
                       "a wheel turn that is more than one step or changes a button");
    }
    // The same bytes arriving bit by bit, before the wait runs out.
    for (std::size_t n = prefix_step; n <= rest.size(); n += prefix_step) {
      dov::keyboard::key_decoder early = probe;
      const decoded e = early.decode(rest.substr(0, n), false);
      if (e.what == decoded::result::incomplete) {
        dov::fuzz::check(e.used == 0, "an incomplete decode that uses bytes");
        continue;
      }
      dov::keyboard::key_decoder late = probe;
      const decoded l = late.decode(rest, false);
      dov::fuzz::check(same(e, l), "more bytes changed an event already decoded");
      break;
    }
    rest.remove_prefix(d.used);
  }
  return 0;
}
