// Helper threads for work that needs no signal: every signal is blocked
// in them, so the program's handlers (the unit of work's undo among them)
// always run on the thread that does the writing, never beside a write.
#pragma once

#include <functional>
#include <thread>

namespace dov::platform {

// A thread running `body` with every signal blocked.
std::thread start_quiet_thread(std::function<void()> body);

// Processors this process may run on (its affinity), at least 1.
unsigned usable_processors();

}  // namespace dov::platform
