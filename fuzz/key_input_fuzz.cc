// The key decoder and the key-script parser over any bytes. The decoder
// must always move on (a stream is consumed to its end, however it is cut
// into reads) and give only keys of the PC's ranges; the parser gives
// either events or an error with its line, never both.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"
#include "platform/key_script.h"

namespace {

using dov::fuzz::check;
using dov::keyboard::decoded;
using dov::keyboard::event;
using dov::keyboard::event_kind;

// A script may type byte 0 (\x00); the terminal's NUL gives no key.
void check_event(const event& e, bool zero_allowed) {
  if (e.kind == event_kind::key) {
    check(e.key >= -0xFF && e.key <= 0xFF && (zero_allowed || e.key != 0), "key outside the PC's codes");
  } else {
    check(e.column >= 0 && e.row >= 0, "mouse cell below zero");
    check((e.buttons & ~3) == 0 && (e.changed & ~3) == 0, "mouse buttons outside left and right");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // First byte: where the reads are cut; the rest: what the terminal sent.
  const std::size_t cut = size > 0 ? data[0] % 8 + 1 : 1;
  const std::string_view bytes = input.substr(size > 0 ? 1 : 0);
  dov::keyboard::key_decoder decoder;
  std::size_t done = 0, available = 0;
  while (done < bytes.size()) {
    available = available + cut < bytes.size() ? available + cut : bytes.size();
    for (;;) {
      const bool final = available == bytes.size();
      const decoded d = decoder.decode(bytes.substr(done, available - done), final);
      if (d.what == decoded::result::empty) break;
      if (d.what == decoded::result::incomplete) {
        check(!final, "incomplete when nothing more can come");
        break;
      }
      check(d.used > 0 && d.used <= available - done, "decoder did not move on, or ran past its bytes");
      if (d.what == decoded::result::event) check_event(d.ev, false);
      done += d.used;
    }
  }

  const dov::keyboard::script_parse p = dov::keyboard::parse_key_script(input);
  if (p.error.empty()) {
    for (const event& e : p.events) check_event(e, true);
  } else {
    check(p.events.empty() && p.error_line >= 1, "an error without its line, or events beside it");
  }
  return 0;
}
