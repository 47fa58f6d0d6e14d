/*
 * Turns a key name or a letter, with the modifiers held, into one key code. Named keys go through
 * a table with a row per key and a column per modifier: looking up a name gives the row number as
 * a named_key, and that value later indexes the same table to fetch the code. The rows must
 * therefore stay in the order of the enum, or both steps go wrong. Letters are not in the table;
 * their codes are computed.
 */
#include "platform/key_names.h"

#include "platform/ascii_case.h"
#include "platform/keyboard.h"

namespace dov::keyboard {
namespace {

// One row of the table. Where a modifier has no code of its own the plain one is repeated, as for
// Esc with Shift. Codes for F1 to F10 with a modifier fall by one per key, so Shift-F5 is
// key_shift_f1 - 4.
struct key_codes {
  const char* name;
  int plain, shift, ctrl, alt;
};

// In the order of named_key. Codes from the PC BIOS keyboard services.
constexpr key_codes table[] = {
    {"Esc", key_esc, key_esc, key_esc, key_alt_esc},
    {"Enter", key_enter, key_enter, key_ctrl_enter, key_alt_enter},
    {"Tab", key_tab, key_shift_tab, key_ctrl_tab, key_alt_tab},
    {"Backspace", key_backspace, key_backspace, key_ctrl_backspace, key_alt_backspace},
    {"Up", key_up, key_shift_up, key_ctrl_up, key_alt_up},
    {"Down", key_down, key_shift_down, key_ctrl_down, key_alt_down},
    {"Left", key_left, key_shift_left, key_ctrl_left, key_alt_left},
    {"Right", key_right, key_shift_right, key_ctrl_right, key_alt_right},
    {"Home", key_home, key_shift_home, key_ctrl_home, key_alt_home},
    {"End", key_end, key_shift_end, key_ctrl_end, key_alt_end},
    {"PgUp", key_pgup, key_shift_pgup, key_ctrl_pgup, key_alt_pgup},
    {"PgDn", key_pgdn, key_shift_pgdn, key_ctrl_pgdn, key_alt_pgdn},
    {"Ins", key_ins, key_ins, key_ctrl_ins, key_alt_ins},
    {"Del", key_del, key_del, key_ctrl_del, key_alt_del},
    {"F1", key_f1, key_shift_f1, key_ctrl_f1, key_alt_f1},
    {"F2", key_f2, key_shift_f1 - 1, key_ctrl_f1 - 1, key_alt_f1 - 1},
    {"F3", key_f3, key_shift_f1 - 2, key_ctrl_f1 - 2, key_alt_f1 - 2},
    {"F4", key_f4, key_shift_f1 - 3, key_ctrl_f1 - 3, key_alt_f1 - 3},
    {"F5", key_f5, key_shift_f1 - 4, key_ctrl_f1 - 4, key_alt_f1 - 4},
    {"F6", key_f6, key_shift_f1 - 5, key_ctrl_f1 - 5, key_alt_f1 - 5},
    {"F7", key_f7, key_shift_f1 - 6, key_ctrl_f1 - 6, key_alt_f1 - 6},
    {"F8", key_f8, key_shift_f1 - 7, key_ctrl_f1 - 7, key_alt_f1 - 7},
    {"F9", key_f9, key_shift_f1 - 8, key_ctrl_f1 - 8, key_alt_f1 - 8},
    {"F10", key_f10, key_shift_f1 - 9, key_ctrl_f1 - 9, key_alt_f1 - 9},
    {"F11", key_f11, key_shift_f11, key_ctrl_f11, key_alt_f11},
    {"F12", key_f12, key_shift_f12, key_ctrl_f12, key_alt_f12},
};

// `b` ends in NUL and `a` need not. The NUL test inside the loop stops before reading past a
// shorter `b`; the one after it refuses a mere prefix, such as "F1" against "F12".
bool same_name(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return b[i] == '\0';
}

}  // namespace

int pc_key(named_key key, int modifiers) {
  // The enum value is used as the row index unchecked, so `key` must be one of the enumerators.
  const key_codes& k = table[static_cast<int>(key)];
  if (modifiers & mod_alt) return k.alt;
  if (modifiers & mod_ctrl) return k.ctrl;
  if (modifiers & mod_shift) return k.shift;
  return k.plain;
}

// An empty name matches no row, so it gives nullopt like an unknown one.
std::optional<named_key> key_by_name(std::string_view name) {
  for (int i = 0; i < static_cast<int>(sizeof table / sizeof table[0]); ++i)
    if (same_name(name, table[i].name)) return static_cast<named_key>(i);
  return std::nullopt;
}

int letter_key(char letter, int modifiers) {
  const bool lower = letter >= 'a' && letter <= 'z';
  if (!lower && !(letter >= 'A' && letter <= 'Z')) return 0;
  // Ctrl codes are taken from the capital, so both cases agree: 'a' and 'A' give 0x41 - 0x40 = 1,
  // and 'z' gives 0x1A.
  const int capital = lower ? letter - 'a' + 'A' : letter;
  if (modifiers & mod_alt) return alt_letter(letter);
  if (modifiers & mod_ctrl) return capital - 0x40;
  if (modifiers & mod_shift) return capital;
  return letter;
}

}  // namespace dov::keyboard
