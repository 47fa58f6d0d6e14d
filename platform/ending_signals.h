// Work to do when a signal ends the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT: Ctrl-C, a closed terminal, a kill), done by one handler for
// every part of the program that needs it.
#pragma once

namespace dov::platform {

// `cleanup` runs in the signal handler, so it may make only
// async-signal-safe calls (unlink, rmdir, ftruncate ...). Cleanups run
// newest first; then the handler that was there before (the terminal's
// restore, or the default ending) takes the signal. A signal the starter
// set to be ignored stays ignored. At most 8 cleanups; false when full.
bool on_ending_signal(void (*cleanup)());

}  // namespace dov::platform
