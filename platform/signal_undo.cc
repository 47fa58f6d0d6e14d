/*
 * Keeps a fixed table of undo steps that a signal handler can walk. The add functions append a
 * slot and return its index, which closed and drop take later to change it. The first add
 * registers undo_all, which runs the steps still armed. Slots are not reused, so dropped ones
 * still count toward max_slots.
 */
#include "platform/signal_undo.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ending_signals.h"

namespace dov::files::signal_undo {
namespace {

constexpr int max_slots = 64;

enum kind : char { remove_file = 'r', cut_back = 'c' };

struct slot {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t fd = -1;
  kind what = remove_file;
  off_t length = 0;
  char path[PATH_MAX] = {};
};

slot slots[max_slots];
volatile sig_atomic_t used = 0;

void undo_all() {
  // Newest first: the journal, made before the files, goes last.
  for (int i = used - 1; i >= 0; --i) {
    slot& s = slots[i];
    if (!s.armed) continue;
    // Disarmed before acting, so a second pass skips this step.
    s.armed = 0;
    if (s.what == remove_file) {
      ::unlink(s.path);
    } else if (s.fd >= 0) {
      if (::ftruncate(s.fd, s.length) != 0) {
        // Nothing more can be done on the way out.
      }
    } else if (::truncate(s.path, s.length) != 0) {
      // Nor here.
    }
  }
}

void install_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  platform::on_ending_signal(undo_all);
}

int add(kind what, int fd, const std::string& path, std::int64_t length) {
  // A path of PATH_MAX - 1 bytes is the longest that fits with its NUL.
  if (used >= max_slots || path.size() >= PATH_MAX) return -1;
  install_once();
  const int i = used;
  slot& s = slots[i];
  s.what = what;
  s.fd = fd;
  s.length = static_cast<off_t>(length);
  std::memcpy(s.path, path.c_str(), path.size() + 1);
  // Armed after every field is set and counted last: a signal between these two lines does not
  // reach the slot yet.
  s.armed = 1;
  used = i + 1;
  return i;
}

}  // namespace

int add_remove(const std::string& path) { return add(remove_file, -1, path, 0); }

int add_cut_back(int fd, const std::string& path, std::int64_t length) { return add(cut_back, fd, path, length); }

void closed(int slot) {
  // The system may give the same descriptor number to another file.
  if (slot >= 0 && slot < max_slots) slots[slot].fd = -1;
}

void drop(int slot) {
  if (slot >= 0 && slot < max_slots) slots[slot].armed = 0;
}

}  // namespace dov::files::signal_undo
