// Keys and mouse events, from the terminal or from a DOV_KEYS script.
//
// A key is a positive code page 437 character (Enter 13, Esc 27, Tab 9,
// Backspace 8, Ctrl-A 1) or a negative PC scan code for an extended key
// (the `key_*` constants below).
#pragma once

#include <functional>
#include <string>

namespace dov::keyboard {

// Extended keys, as negative PC BIOS scan codes.
constexpr int key_f1 = -0x3B, key_f2 = -0x3C, key_f3 = -0x3D, key_f4 = -0x3E, key_f5 = -0x3F,
              key_f6 = -0x40, key_f7 = -0x41, key_f8 = -0x42, key_f9 = -0x43, key_f10 = -0x44,
              key_f11 = -0x85, key_f12 = -0x86;
constexpr int key_shift_f1 = -0x54;  // ... Shift-F10 -0x5D
constexpr int key_ctrl_f1 = -0x5E;   // ... Ctrl-F10 -0x67
constexpr int key_alt_f1 = -0x68;    // ... Alt-F10 -0x71
// Function keys 1..10 by number: key_fn(3) is F3, key_alt_fn(10) Alt-F10.
constexpr int key_fn(int n) { return key_f1 - (n - 1); }
constexpr int key_shift_fn(int n) { return key_shift_f1 - (n - 1); }
constexpr int key_ctrl_fn(int n) { return key_ctrl_f1 - (n - 1); }
constexpr int key_alt_fn(int n) { return key_alt_f1 - (n - 1); }
constexpr int key_home = -0x47, key_up = -0x48, key_pgup = -0x49, key_left = -0x4B,
              key_right = -0x4D, key_end = -0x4F, key_down = -0x50, key_pgdn = -0x51,
              key_ins = -0x52, key_del = -0x53;
constexpr int key_ctrl_left = -0x73, key_ctrl_right = -0x74, key_ctrl_end = -0x75,
              key_ctrl_pgdn = -0x76, key_ctrl_home = -0x77, key_ctrl_pgup = -0x84,
              key_ctrl_up = -0x8D, key_ctrl_down = -0x91;
constexpr int key_shift_tab = -0x0F;
// Shift with a cursor key. The PC BIOS gives the plain key's code for
// these (it keeps the shift state apart); ours lie 0x80 beyond it, among
// the scan codes the BIOS never gives (above 0xA5).
constexpr int shifted_cursor_key = 0x80;
constexpr int key_shift_home = key_home - shifted_cursor_key, key_shift_up = key_up - shifted_cursor_key,
              key_shift_pgup = key_pgup - shifted_cursor_key, key_shift_left = key_left - shifted_cursor_key,
              key_shift_right = key_right - shifted_cursor_key, key_shift_end = key_end - shifted_cursor_key,
              key_shift_down = key_down - shifted_cursor_key, key_shift_pgdn = key_pgdn - shifted_cursor_key;
// The key with Shift left out, for those to whom Shift means nothing: a
// shifted cursor key as the plain one, any other key as it is.
constexpr int unshifted(int key) {
  return key <= key_shift_home && key >= key_shift_pgdn ? key + shifted_cursor_key : key;
}
static_assert(unshifted(key_shift_home) == key_home && unshifted(key_shift_pgdn) == key_pgdn &&
              unshifted(key_shift_left) == key_left && unshifted(-0xD2) == -0xD2 && unshifted('a') == 'a');
constexpr int key_shift_f11 = -0x87, key_shift_f12 = -0x88, key_ctrl_f11 = -0x89, key_ctrl_f12 = -0x8A,
              key_alt_f11 = -0x8B, key_alt_f12 = -0x8C;
constexpr int key_ctrl_ins = -0x92, key_ctrl_del = -0x93, key_ctrl_tab = -0x94;
constexpr int key_alt_home = -0x97, key_alt_up = -0x98, key_alt_pgup = -0x99, key_alt_left = -0x9B,
              key_alt_right = -0x9D, key_alt_end = -0x9F, key_alt_down = -0xA0, key_alt_pgdn = -0xA1,
              key_alt_ins = -0xA2, key_alt_del = -0xA3, key_alt_tab = -0xA5;
constexpr int key_alt_u = -0x16;
constexpr int key_alt_esc = -0x01, key_alt_backspace = -0x0E, key_alt_enter = -0x1C;
// Alt with a letter gives the letter key's scan code (Alt-A -0x1E ...).
int alt_letter(char letter);

constexpr int key_enter = 13, key_esc = 27, key_tab = 9, key_backspace = 8;
constexpr int key_ctrl_c = 3, key_ctrl_s = 0x13, key_ctrl_z = 0x1A;
// Not a key: the terminal now shows other rows of the screen (it changed
// height). Given only to a program that asked (report_shown_rows).
constexpr int key_shown_rows_changed = -0x1FF;
constexpr int key_ctrl_enter = 10, key_ctrl_backspace = 0x7F;

enum class event_kind { key, mouse };

struct event {
  event_kind kind = event_kind::key;
  int key = 0;           // for keys
  int buttons = 0;       // mouse: buttons held after the event, bit 0 left, bit 1 right
  int changed = 0;       // mouse: buttons that changed with this event
  int wheel = 0;         // mouse: -1 the wheel turned up (away from the user), 1 down, else 0
  int column = 0;        // mouse: 0-based cell
  int row = 0;
};

// Flushes the screen, then waits for the next event. When a DOV_KEYS
// script is used up, ends the program with status 124 and
// "key script exhausted" on standard error.
event next_event();
// Next key press; mouse events are skipped.
int read_key();
// True when an event can be had without waiting.
bool key_waiting();
// Mouse reports on or off (always off again at exit).
void want_mouse(bool on);

// The hand-over of a DOV_KEYS script to a program started in place or as
// a child: before it starts, the place in the script goes into a memfd
// left open across exec (its number in DOV_KEYS_FD); the other program
// reads the same script from there on and writes its place back after
// every event, so when a child ends, after_child() carries on after the
// last key it took. Nothing happens without a script.
void before_other_program();
void after_child();

// Ctrl-C, SIGTERM and SIGHUP no longer end the program at once: at the
// next wait for a key (or the one going on) `last_words` runs, then the
// screen is finished and the program ends by that signal. Call before the
// screen is set up.
void end_by_signal_at_key_wait(std::function<void()> last_words);
// The same routine runs when the terminal's input ends (it was closed),
// before the program stops with "keyboard input ended".

// Ctrl-C comes as the key 3 (and a SIGINT from elsewhere as that key too)
// instead of ending the program. Call before the screen is set up.
void interrupt_as_key();

// Ctrl-Z suspends the program: the terminal is given back and the job
// stopped; fg draws the screen again. Ctrl-Z is not given as a key then
// (from a key script it is dropped: there is no terminal to give back).
void suspend_on_ctrl_z();

// While the terminal is smaller than `rows` x `cols` (screen::lacks_room),
// waiting for an event shows the one line of screen::require_room and
// waits for a resize; Esc or Ctrl-C there runs `leave`, which ends the
// program; other keys are dropped.
void need_room(const std::string& name, int rows, int cols, std::function<void()> leave);

// From now on, when a resize changes which screen rows the terminal shows
// (screen::hidden_top_rows), the next wait gives key_shown_rows_changed.
void report_shown_rows();

}  // namespace dov::keyboard
