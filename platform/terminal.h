// The controlling terminal: output, size, raw input mode and its restore on
// every way out. The only place that talks termios.
#pragma once

#include <string>
#include <string_view>

namespace dov::terminal {

// Standard output / standard input is a terminal.
bool output_is_terminal();
bool input_is_terminal();

struct size {
  int rows = 0;
  int cols = 0;
};
// The terminal's size (zeros when unknown).
size output_size();
// True once after the terminal changed size.
bool take_resized();

// Writes all of `bytes` to standard output in one write where it can.
void write_out(std::string_view bytes);

// Raw input on standard input (no echo, no line editing, no flow control,
// Ctrl-Z and Ctrl-\ as keys, Ctrl-C still interrupting). Saves the mode
// found first and restores it in restore_mode(). Neither discards keys
// typed ahead.
void enter_raw_mode();
void restore_mode();
// How many bytes were waiting on standard input when raw mode was last
// entered, typed under the mode found first: their Enter keys came as LF
// (0 when that mode kept CR). Reset by the call.
std::size_t take_cooked_waiting();

// Bytes written, then the mode restored, when a signal ends the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, an abort or a crash); the signal is
// then raised again. Signals ignored or handled already are left alone. Call set_exit_bytes
// again whenever they change.
void install_signal_handlers();
void set_exit_bytes(std::string_view bytes);

// For a program that ends its own way (the editor's closing report):
// from now on SIGINT, SIGTERM and SIGHUP (Ctrl-C, a kill, a closed
// terminal) are kept instead of ending the program, and wake read_in.
// Call before the screen is set up (whose handlers then leave these
// signals alone); a signal the starter ignores stays ignored.
void keep_ending_signals();
// The first ending signal kept, 0 when none came.
int kept_signal();
// Ends the program by `sig` as if it had never been kept: the terminal's
// mode restored, the default action taken.
[[noreturn]] void end_by_signal(int sig);

// Reads what standard input has within timeout_ms (-1: wait), appending to
// `out`. False at end of input or on error; a signal gives true with
// nothing read (a kept one at once, whenever it came).
bool read_in(std::string& out, int timeout_ms);

}  // namespace dov::terminal
