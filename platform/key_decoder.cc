#include "platform/key_decoder.h"

#include <optional>

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace dov::keyboard {
namespace {

constexpr char esc = '\x1b';

decoded key_event(int code, std::size_t used) {
  decoded d;
  d.what = decoded::result::event;
  d.ev.kind = event_kind::key;
  d.ev.key = code;
  d.used = used;
  return d;
}

decoded skip(std::size_t used) {
  decoded d;
  d.what = decoded::result::skip;
  d.used = used;
  return d;
}

decoded incomplete() {
  decoded d;
  d.what = decoded::result::incomplete;
  return d;
}

// A plain byte as a PC key.
int control_key(unsigned char c) {
  if (c == 0x7F) return key_backspace;  // what terminals send for Backspace
  return c;
}

// ESC followed by one character: Alt with that key.
std::optional<int> alt_key(unsigned char c) {
  if (const int code = letter_key(static_cast<char>(c), mod_alt); code != 0) return code;
  if (c >= '1' && c <= '9') return -(0x78 + (c - '1'));  // Alt-1 .. Alt-9
  if (c == '0') return -0x81;
  if (c == '-') return -0x82;
  if (c == '=') return -0x83;
  if (c == 0x7F || c == 0x08) return key_alt_backspace;
  if (c == '\r') return key_alt_enter;
  if (c == '\t') return key_alt_tab;
  return std::nullopt;
}

// A UTF-8 character: its code page 437 byte, or skipped when the code page
// lacks it or the bytes are not UTF-8. The glyphs of the control bytes
// (smileys, the note, the arrows, the house) are skipped too: as keys they
// would be Ctrl-A, Enter, Esc and the like, so pasted text could end a dialog.
decoded utf8_char(std::string_view bytes, bool final) {
  const cp437::utf8_char u = cp437::decode_utf8(bytes);
  using r = cp437::utf8_char::result;
  if (u.what == r::incomplete) return final ? skip(u.length) : incomplete();
  if (u.what == r::invalid) return skip(u.length);
  if (const auto byte = cp437::byte_of(u.codepoint); byte && *byte >= 0x80) return key_event(*byte, u.length);
  return skip(u.length);
}

// The named key of an xterm CSI / SS3 final letter.
std::optional<named_key> letter_final(char f) {
  switch (f) {
    case 'A': return named_key::up;
    case 'B': return named_key::down;
    case 'C': return named_key::right;
    case 'D': return named_key::left;
    case 'H': return named_key::home;
    case 'F': return named_key::end;
    case 'P': return named_key::f1;
    case 'Q': return named_key::f2;
    case 'R': return named_key::f3;
    case 'S': return named_key::f4;
    default: return std::nullopt;
  }
}

// The named key of "ESC [ n ~".
std::optional<named_key> tilde_number(int n) {
  switch (n) {
    case 1: case 7: return named_key::home;
    case 2: return named_key::ins;
    case 3: return named_key::del;
    case 4: case 8: return named_key::end;
    case 5: return named_key::pgup;
    case 6: return named_key::pgdn;
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11);
    case 23: case 24: return function_key(n - 12);
    default: return std::nullopt;
  }
}

}  // namespace

decoded key_decoder::decode(std::string_view bytes, bool final) {
  if (bytes.empty()) return decoded{};
  const unsigned char c = static_cast<unsigned char>(bytes[0]);
  if (c >= 0x80) return utf8_char(bytes, final);
  if (c != esc) {
    if (c == 0) return skip(1);
    return key_event(control_key(c), 1);
  }
  if (bytes.size() == 1) return final ? key_event(key_esc, 1) : incomplete();
  const unsigned char next = static_cast<unsigned char>(bytes[1]);
  if (next == '[') return decode_csi(bytes, final, 0);
  if (next == 'O') return decode_ss3(bytes, final, 0);
  if (next == esc) return decode_alt_sequence(bytes, final);
  if (next == 0) return key_event(key_esc, 1);  // Esc, then a byte that gives no key
  if (next >= 0x80) {  // Alt with a typed character: the character
    decoded d = utf8_char(bytes.substr(1), final);
    if (d.what != decoded::result::incomplete) d.used += 1;
    return d;
  }
  if (const auto k = alt_key(next)) return key_event(*k, 2);
  return key_event(control_key(next), 2);  // Alt with a key the PC gives no code: the key alone
}

decoded key_decoder::decode_ss3(std::string_view bytes, bool final, int extra_modifiers) {
  if (bytes.size() == 2) return final ? key_event(letter_key('O', mod_alt), 2) : incomplete();
  if (const auto k = letter_final(bytes[2])) return key_event(pc_key(*k, extra_modifiers), 3);
  return skip(3);
}

decoded key_decoder::decode_alt_sequence(std::string_view bytes, bool final) {
  // ESC ESC [ 2 1 ~ is how rxvt and the Linux console send Alt-F10: an
  // Esc before a key's sequence is Alt with that key. Anything else after
  // the first Esc leaves it a plain Esc, the rest decoded on its own.
  if (bytes.size() == 2) return final ? key_event(key_esc, 1) : incomplete();
  const std::string_view rest = bytes.substr(1);
  if (rest[1] != '[' && rest[1] != 'O') return key_event(key_esc, 1);
  decoded d = rest[1] == '[' ? decode_csi(rest, final, mod_alt) : decode_ss3(rest, final, mod_alt);
  // A cut sequence: the first Esc is Esc, what follows comes next.
  if (d.what == decoded::result::incomplete) return d;
  if (d.what == decoded::result::event && d.used < 3) return key_event(key_esc, 1);
  d.used += 1;
  return d;
}

decoded key_decoder::decode_csi(std::string_view bytes, bool final, int extra_modifiers) {
  // ESC [ [ A..E: the Linux console's F1-F5.
  if (bytes.size() >= 3 && bytes[2] == '[') {
    if (bytes.size() == 3) return final ? key_event(key_esc, 1) : incomplete();
    const char f = bytes[3];
    if (f >= 'A' && f <= 'E') return key_event(pc_key(function_key(f - 'A' + 1), extra_modifiers), 4);
    return skip(4);
  }
  // ESC [ [<] params [;params...] final
  std::size_t i = 2;
  const bool sgr_mouse = i < bytes.size() && bytes[i] == '<';
  if (sgr_mouse) ++i;
  constexpr int max_params = 4;
  int params[max_params] = {0, 0, 0, 0};
  int count = 0;
  bool digits = false;
  constexpr std::size_t longest = 40;
  for (;; ++i) {
    if (i > longest) return skip(i);  // an endless sequence: drop it
    if (i >= bytes.size()) return final ? key_event(key_esc, 1) : incomplete();
    const char ch = bytes[i];
    if (ch >= '0' && ch <= '9') {
      if (count < max_params && params[count] < 100000) params[count] = params[count] * 10 + (ch - '0');
      digits = true;
    } else if (ch == ';') {
      ++count;
      digits = false;
    } else if (ch >= 0x40 && ch <= 0x7E) {
      break;
    } else if (ch < 0x20) {
      return skip(i);  // not a sequence after all
    }
  }
  if (digits || count > 0) ++count;
  const char final_byte = bytes[i];
  const std::size_t used = i + 1;

  if (sgr_mouse) {
    if ((final_byte != 'M' && final_byte != 'm') || count != 3) return skip(used);
    return mouse(params[0], params[1] - 1, params[2] - 1, final_byte == 'M', used);
  }
  const int modifiers =
      (count >= 2 && params[1] >= 1 ? (params[1] - 1) & (mod_shift | mod_alt | mod_ctrl) : 0) | extra_modifiers;
  if (final_byte == 'Z') return key_event(key_shift_tab, used);
  if (final_byte == '~') {
    if (const auto k = tilde_number(params[0])) return key_event(pc_key(*k, modifiers), used);
    return skip(used);
  }
  if (const auto k = letter_final(final_byte)) return key_event(pc_key(*k, modifiers), used);
  return skip(used);
}

decoded key_decoder::mouse(int b, int col, int row, bool press, std::size_t used) {
  constexpr int motion_bit = 32, wheel_bit = 64;
  if (b & wheel_bit) {
    // Buttons 4 and 5 are the wheel up and down; only their presses are reported.
    const int low = b & 3;
    if (!press || (b & motion_bit) || low > 1) return skip(used);
    decoded d;
    d.what = decoded::result::event;
    d.used = used;
    d.ev.kind = event_kind::mouse;
    d.ev.buttons = mouse_buttons_;
    d.ev.wheel = low == 0 ? -1 : 1;
    d.ev.column = col < 0 ? 0 : col;
    d.ev.row = row < 0 ? 0 : row;
    return d;
  }
  // Report buttons 0 left, 1 middle, 2 right; ours bit 0 left, bit 1 right.
  const int low = b & 3;
  const int bit = low == 0 ? 1 : low == 2 ? 2 : 0;
  const int before = mouse_buttons_;
  if (!(b & motion_bit)) {
    if (bit == 0) return skip(used);
    if (press) mouse_buttons_ |= bit;
    else mouse_buttons_ &= ~bit;
  }
  decoded d;
  d.what = decoded::result::event;
  d.used = used;
  d.ev.kind = event_kind::mouse;
  d.ev.buttons = mouse_buttons_;
  d.ev.changed = mouse_buttons_ ^ before;
  d.ev.column = col < 0 ? 0 : col;
  d.ev.row = row < 0 ? 0 : row;
  return d;
}

}  // namespace dov::keyboard
