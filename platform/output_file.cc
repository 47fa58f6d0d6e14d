#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/quiet_thread.h"
#include "platform/signal_undo.h"

namespace dov::files {
namespace {

constexpr mode_t new_file_mode = 0666;  // less the umask, as fopen makes them

// A file-size limit must end a write with EFBIG, which is reported like a
// full disk, not kill the program half-way through its files.
void ignore_file_size_signal() {
  static const bool done = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)done;
}

// Asking the disk to start writing a range makes the file system place
// its blocks there and then, which costs the writing thread as much as a
// good part of the write. One quiet helper takes the requests instead: a
// hint only, harmless whenever it comes (a range cut back is nothing to
// write; a descriptor closed meanwhile, its number perhaps given to another
// file, costs at most a write-out that was coming anyway). Made once and
// never ended, so no exit waits for it; without it the writer asks itself.
class writeback_helper {
 public:
  static void ask(int fd, off_t from, off_t length) {
    static writeback_helper* const helper = new writeback_helper;
    if (!helper->started_ || !helper->queue(fd, from, length))
      ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
  }

 private:
  struct request {
    int fd;
    off_t from, length;
  };
  static constexpr std::size_t most_waiting = 64;

  writeback_helper() : thread_(platform::quiet_thread::start([this] { work(); })) { started_ = thread_ != nullptr; }
  bool queue(int fd, off_t from, off_t length) {
    {
      std::lock_guard lock(mutex_);
      if (waiting_.size() >= most_waiting) return false;
      waiting_.push_back({fd, from, length});
    }
    ready_.notify_one();
    return true;
  }
  [[noreturn]] void work() {
    for (;;) {
      request r{};
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !waiting_.empty(); });
        r = waiting_.front();
        waiting_.pop_front();
      }
      ::sync_file_range(r.fd, r.from, r.length, SYNC_FILE_RANGE_WRITE);
    }
  }

  bool started_ = false;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<request> waiting_;
  std::unique_ptr<platform::quiet_thread> thread_;  // never joined: the helper is never ended
};

}  // namespace

output_file::~output_file() { abandon(); }

std::string output_file::temporary_name(const std::string& final_path) {
  return directory_part(final_path) + "." + name_part(final_path) + ".new";
}

void output_file::reset() {
  fd_ = -1;
  undo_slot_ = -1;
  error_ = 0;
  replacing_ = created_ = finished_ = settled_ = false;
  start_ = offset_ = written_out_ = writeback_from_ = 0;
  used_ = 0;
  name_.clear();
  written_.clear();
  final_.clear();
}

bool output_file::open_replace(const std::string& path, name_case nc) {
  abandon();
  reset();
  ignore_file_size_signal();
  name_ = path;
  replacing_ = true;
  final_ = creation_path(path, nc, false);
  // A device, pipe or socket there stays what it is: renaming over it
  // would put a regular file in its place (DOV_VIDEO=/dev/null run as root).
  if (is_special(path) || is_special(final_)) {
    errno = special_file_error;
    return false;
  }
  struct stat st{};
  if (::stat(final_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  written_ = temporary_name(final_);
  // A leftover of a killed run (or anything else of that name) goes; the
  // new temporary is made afresh, never through a link.
  ::unlink(written_.c_str());
  fd_ = ::open(written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, new_file_mode);
  if (fd_ < 0) return false;
  created_ = true;
  undo_slot_ = signal_undo::add_remove(written_);
  return true;
}

bool output_file::open_extend(const std::string& path, name_case nc) {
  abandon();
  reset();
  ignore_file_size_signal();
  name_ = path;
  const std::string found = resolve(path);
  struct stat st{};
  if (::lstat(found.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && nc == name_case::package) {
      errno = ELOOP;
      return false;
    }
    // O_NONBLOCK: opening a pipe for writing would otherwise wait for a
    // reader. What was opened is then checked, not what was looked at.
    fd_ = ::open(found.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return false;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      errno = S_ISDIR(st.st_mode) ? EISDIR : special_file_error;
      return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    written_ = final_ = found;
    start_ = offset_ = static_cast<std::int64_t>(st.st_size);
    undo_slot_ = signal_undo::add_cut_back(fd_, written_, start_);
    return true;
  }
  written_ = final_ = creation_path(path, nc, true);
  fd_ = ::open(written_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, new_file_mode);
  if (fd_ < 0) return false;
  created_ = true;
  undo_slot_ = signal_undo::add_remove(written_);
  return true;
}

void output_file::fail(int err) {
  if (error_ == 0) error_ = err != 0 ? err : EIO;
}

bool output_file::write_out(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd_, data, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    if (done == 0) {
      fail(ENOSPC);
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
    written_out_ += done;
  }
  if (written_out_ - writeback_from_ >= writeback_step) kick_writeback(false);
  return true;
}

void output_file::kick_writeback(bool here) {
  // A hint only: where the file system cannot, finish() flushes it all.
  const off_t from = start_ + writeback_from_, length = written_out_ - writeback_from_;
  if (here) {
    ::sync_file_range(fd_, from, length, SYNC_FILE_RANGE_WRITE);
  } else {
    writeback_helper::ask(fd_, from, length);
  }
  writeback_from_ = written_out_;
}

void output_file::start_writeback() {
  if (fd_ < 0 || !flush()) return;
  // Here: the flushes that follow are to find it under way.
  if (written_out_ > writeback_from_) kick_writeback(true);
}

void output_file::write(std::string_view bytes) {
  if (fd_ < 0 || failed() || bytes.empty()) return;
  offset_ += static_cast<std::int64_t>(bytes.size());
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
  if (bytes.size() > buffer_size - used_) {
    if (!flush()) return;
    if (bytes.size() >= buffer_size) {
      write_out(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

bool output_file::flush() {
  if (fd_ >= 0 && used_ != 0 && !failed()) write_out(buffer_.get(), used_);
  used_ = 0;
  return !failed();
}

bool output_file::finish() {
  if (fd_ < 0) return finished_ && !failed();
  flush();
  if (!failed() && ::fdatasync(fd_) != 0) fail(errno);
  signal_undo::closed(undo_slot_);
  if (::close(fd_) != 0) fail(errno);
  fd_ = -1;
  finished_ = true;
  return !failed();
}

bool output_file::publish() {
  if (!finished_ || failed()) return false;
  if (replacing_) {
    // Looked at again: something may have taken the name since the open.
    if (is_special(final_)) {
      fail(special_file_error);
      return false;
    }
    if (::rename(written_.c_str(), final_.c_str()) != 0) {
      fail(errno);
      return false;
    }
    // One file per name, as on DOS: an other-case twin of the target goes
    // now that the new file stands in its place.
    creation_path(final_, name_case::as_given, true);
  }
  settled_ = true;
  signal_undo::drop(undo_slot_);
  return true;
}

void output_file::keep_on_signal() { signal_undo::drop(undo_slot_); }

void output_file::abandon() {
  if (settled_ || written_.empty()) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  if (replacing_ || created_) {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(written_.c_str());
  } else if (fd_ >= 0) {
    if (::ftruncate(fd_, static_cast<off_t>(start_)) == 0) ::fdatasync(fd_);
    ::close(fd_);
  } else if (::truncate(written_.c_str(), static_cast<off_t>(start_)) != 0) {
    // Nothing more can be done; the caller has already failed.
  }
  fd_ = -1;
  used_ = 0;
  settled_ = true;  // undone: nothing left to do
  signal_undo::drop(undo_slot_);
}

bool sync_directory(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace dov::files
