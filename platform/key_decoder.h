// Turns the bytes a terminal sends (xterm and the Linux console) into PC
// keys and mouse events.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keyboard.h"

namespace dov::keyboard {

// How long a lone Esc (or the start of a sequence) waits for the rest.
constexpr int escape_wait_ms = 50;

struct decoded {
  enum class result {
    event,       // `ev` is ready; `used` bytes consumed
    skip,        // `used` bytes consumed that give no event
    incomplete,  // more bytes needed (only when not `final`)
    empty,       // no bytes
  };
  result what = result::empty;
  event ev;
  std::size_t used = 0;
};

// Keeps the mouse buttons held between reports, to tell what changed.
class key_decoder {
 public:
  // Decodes the first event of `bytes`. `final` says no more bytes came
  // within escape_wait_ms: then a lone Esc is Esc and a cut sequence is
  // taken as Esc followed by its other bytes. An Esc before a key's
  // sequence is Alt with that key (ESC ESC [ 2 1 ~ is Alt-F10).
  decoded decode(std::string_view bytes, bool final);

 private:
  // `extra_modifiers` are added to the key's own (Alt, when an Esc came first).
  decoded decode_csi(std::string_view bytes, bool final, int extra_modifiers);
  decoded decode_ss3(std::string_view bytes, bool final, int extra_modifiers);
  decoded decode_alt_sequence(std::string_view bytes, bool final);
  decoded mouse(int b, int col, int row, bool press, std::size_t used);

  int mouse_buttons_ = 0;
};

}  // namespace dov::keyboard
