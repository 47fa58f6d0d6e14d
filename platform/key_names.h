// The named keys of the PC keyboard and the code each gives with Shift,
// Ctrl or Alt held. Shared by the terminal key decoder and key scripts.
#pragma once

#include <optional>
#include <string_view>

namespace dov::keyboard {

enum class named_key {
  esc, enter, tab, backspace, up, down, left, right, home, end, pgup, pgdn, ins, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// Modifier bits, as in xterm's modifier parameter minus one.
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4;

// The key code of `key` with `modifiers` held. Alt wins over Ctrl, Ctrl
// over Shift, as the PC BIOS reports one of them; Shift leaves the cursor
// keys as they are.
int pc_key(named_key key, int modifiers);

// A key name as key scripts spell it ("Esc", "PgUp", "F12"), letter case
// ignored.
std::optional<named_key> key_by_name(std::string_view name);

// Function key n (1..12).
inline named_key function_key(int n) { return static_cast<named_key>(static_cast<int>(named_key::f1) + n - 1); }

// A letter with modifiers: Ctrl gives 0x01..0x1A, Alt the letter key's scan
// code, Shift the capital; 0 when `letter` is not a letter.
int letter_key(char letter, int modifiers);

}  // namespace dov::keyboard
