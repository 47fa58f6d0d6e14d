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
// Ctrl-Z and Ctrl-\ as keys, Ctrl-C still interrupting unless
// interrupt_as_key() was called). Saves the mode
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

// For a program that answers Ctrl-C itself (the editor's save question):
// from the next raw mode on, Ctrl-C comes as the key 3, and a SIGINT from
// elsewhere (kill -INT) no longer counts as an ending signal once
// keep_ending_signals() runs: it wakes read_in and take_interrupt() tells.
void interrupt_as_key();
// True once after such a SIGINT came.
bool take_interrupt();

// Stops the program's job (the terminal's suspend key, SIGTSTP to the
// process group) and returns once it is continued (fg). The caller gives
// the terminal back first and takes it again after. Nothing happens when
// the starter ignores SIGTSTP (a shell without job control). The terminal
// may have changed size meanwhile: take_resized() is true after it.
void stop_job();
// Ends the program by `sig` as if it had never been kept: the terminal's
// mode restored, the default action taken.
[[noreturn]] void end_by_signal(int sig);

// Reads what standard input has within timeout_ms (-1: wait), appending to
// `out`. False at end of input or on error; a signal gives true with
// nothing read (a kept one at once, whenever it came).
bool read_in(std::string& out, int timeout_ms);

}  // namespace dov::terminal
