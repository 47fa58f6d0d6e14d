#include "platform/unit_of_work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/quiet_thread.h"
#include "platform/signal_undo.h"

namespace dov::files {
namespace {

// Journal records, each "K LENGTH PATH" ended by a zero byte (a path may
// hold any byte but zero). A record is written before the step it undoes
// is taken, so a record cut short by a kill stands for a step never taken;
// it is synced then too, but for the records of a replacement's temporary
// (T, N) and the commit's inputs (E), which reach the disk with the next
// record that is synced or with the commit.
//
// Before the commit point the records are undone; once the commit point
// is on the disk the run is finished instead (its files are whole).
constexpr char temporary_record = 'T';  // PATH: the temporary (its first LENGTH
                                        // bytes), then its target. Undo: remove
                                        // the temporary; finish: rename it
constexpr char created_record = 'C';    // undo: remove PATH (an ordinary file)
constexpr char extended_record = 'X';   // undo: cut PATH back to LENGTH
constexpr char input_record = 'D';      // finish: delete PATH, an input used up
constexpr char commit_record = 'K';     // the commit point (PATH ".")
// The same two with the file's identity before PATH ("DEV.INODE" for an
// extended file, whose size and time the run changes itself;
// "DEV.INODE.SIZE.MTIME" for an input): a file found at PATH that is not
// that one (a new packet that arrived meanwhile, a reply file that gained
// a reply) is left alone. The plain kinds above come from older journals.
constexpr char checked_extended_record = 'Y';
constexpr char checked_input_record = 'E';
// A replacement whose target did not exist ("DEV.INODE" of the temporary,
// which the rename keeps, then the target): undo removes the target when
// it is that file, so a set that makes only new files (and extends
// others) is undone whole even when killed while putting them in place,
// and needs no commit point.
constexpr char new_target_record = 'N';
// The first record names the journal's own file (LENGTH its inode, PATH
// its device): a file of that name that some other hand put there (an
// archive unpacked into the directory) names no file that was made for
// it, and is never acted on.
constexpr char identity_record = 'I';
constexpr std::size_t max_journal = 1 << 20;

// The sets not yet committed, rolled back when the program ends through
// exit() (fatal_error), where no destructor of theirs runs.
// Never destroyed: exit() runs the static destructors too, and this list
// must outlive them all.
std::vector<unit_of_work*>& open_sets() {
  static auto* sets = new std::vector<unit_of_work*>;
  return *sets;
}

void roll_back_open_sets() {
  // Copied: rollback() changes nothing here, but stay safe.
  const std::vector<unit_of_work*> sets = open_sets();
  for (unit_of_work* u : sets)
    if (!u->committed()) u->rollback();
}

bool regular_file(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t size_of(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

struct journal_record {
  char kind = 0;
  std::int64_t length = 0;
  std::string path;
};

// "K LENGTH PATH"; false for anything else.
bool parse_record(std::string_view rec, journal_record& out) {
  if (rec.size() < 5 || rec[1] != ' ') return false;
  const std::size_t space = rec.find(' ', 2);
  if (space == std::string_view::npos || space + 1 >= rec.size()) return false;
  const auto [end, ec] = std::from_chars(rec.data() + 2, rec.data() + space, out.length);
  if (ec != std::errc() || end != rec.data() + space || out.length < 0) return false;
  out.kind = rec[0];
  out.path = std::string(rec.substr(space + 1));
  return true;
}

std::string identity_of(const struct stat& st) {
  return std::string(1, identity_record) + ' ' + std::to_string(st.st_ino) + ' ' + std::to_string(st.st_dev) + '\0';
}

// Appends the record "K LENGTH PATH" and its zero byte.
void put_record(std::string& out, char kind, std::int64_t length, const std::string& path) {
  out += kind;
  out += ' ';
  out += std::to_string(length);
  out += ' ';
  out += path;
  out += '\0';
}

// Syncs the directory of each path, each directory once.
void sync_directories_of(const std::vector<std::string>& paths) {
  std::vector<std::string> dirs;
  for (const std::string& path : paths) {
    const std::string dir = directory_part(path);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  for (const std::string& dir : dirs) sync_directory(dir);
}

bool remove_if_file(const std::string& path) { return !regular_file(path) || ::unlink(path.c_str()) == 0; }

// A file the run made at a path it recorded first: an ordinary file, or a
// link another program (an archiver) made there, removed as the link.
bool remove_made(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) return true;
  return ::unlink(path.c_str()) == 0;
}

std::int64_t mtime_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// "DEV.INODE", with ".SIZE.MTIME" for the whole identity; "" when the
// file is not there.
std::string identity_text(const std::string& path, bool whole) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return {};
  std::string id = std::to_string(st.st_dev) + '.' + std::to_string(st.st_ino);
  if (whole) id += '.' + std::to_string(st.st_size) + '.' + std::to_string(mtime_ns(st));
  return id;
}

// Splits a checked record's "IDENTITY PATH" into its parts; false when it
// has no identity.
bool split_identity(journal_record& r, std::string& identity) {
  const std::size_t space = r.path.find(' ');
  if (space == std::string::npos || space == 0) return false;
  identity = r.path.substr(0, space);
  r.path.erase(0, space + 1);
  return !r.path.empty();
}

// A file is acted on only when it is still the one recorded.
bool same_file(const journal_record& r, const std::string& identity) {
  const bool whole = std::count(identity.begin(), identity.end(), '.') > 1;
  return identity_text(r.path, whole) == identity;
}

bool undo_record(const journal_record& r) {
  switch (r.kind) {
    case temporary_record:
      return static_cast<std::size_t>(r.length) > r.path.size() ||
             remove_if_file(r.path.substr(0, static_cast<std::size_t>(r.length)));
    case created_record:
      return remove_made(r.path);
    case extended_record:
      // Only ever cut back: a file found shorter is left as it is.
      return !regular_file(r.path) || size_of(r.path) <= r.length || ::truncate(r.path.c_str(), r.length) == 0;
    default:
      return true;
  }
}

bool finish_record(const journal_record& r) {
  switch (r.kind) {
    case temporary_record: {
      if (static_cast<std::size_t>(r.length) >= r.path.size()) return true;
      const auto split = static_cast<std::size_t>(r.length);
      const std::string temporary = r.path.substr(0, split), target = r.path.substr(split);
      if (!regular_file(temporary)) return true;  // already in its place
      if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
      creation_path(target, name_case::as_given, true);  // its other-case twin goes
      return true;
    }
    case input_record:
      // As in commit(): an input that cannot be deleted (read-only media)
      // stays, and stops nothing.
      remove_if_file(r.path);
      return true;
    default:
      return true;
  }
}

}  // namespace

// Deleting a file makes the file system free its blocks, which takes a
// while for a large one, and deletions side by side take little longer
// than one: a few helper threads (that take no signal) share them.
void unit_of_work::delete_inputs(const std::vector<const input_file*>& inputs) {
  constexpr std::size_t helpers_at_most = 3, inputs_a_helper = 4;
  std::atomic<std::size_t> next{0};
  // A helper's failure (no memory) reaches this thread after the join, as
  // if it had been this thread's own.
  std::mutex failed_mutex;
  std::exception_ptr failed;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next++) < inputs.size();) {
        // Only while it is the file it was, never one that took its name.
        if (inputs[i]->identity == identity_text(inputs[i]->path, true)) remove(inputs[i]->path);
      }
    } catch (...) {
      const std::lock_guard lock(failed_mutex);
      if (!failed) failed = std::current_exception();
    }
  };
  const std::size_t helpers = std::min(
      {helpers_at_most, inputs.size() / inputs_a_helper, std::size_t{platform::usable_processors()} - 1});
  std::vector<std::unique_ptr<platform::quiet_thread>> threads;
  for (std::size_t i = 0; i < helpers; ++i) threads.push_back(platform::quiet_thread::start(work));
  work();
  threads.clear();  // each joined
  if (failed) std::rethrow_exception(failed);
}

unit_of_work::unit_of_work(std::string journal) : journal_(std::move(journal)) {
  static const bool registered = std::atexit(roll_back_open_sets) == 0;
  (void)registered;
  open_sets().push_back(this);
}

unit_of_work::~unit_of_work() {
  if (!committed_) rollback();
  auto& sets = open_sets();
  sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

bool unit_of_work::sync_journal() {
  if (journal_fd_ < 0 || !journal_unsynced_) return true;
  if (::fdatasync(journal_fd_) != 0) {
    journal_failed_ = true;
    return false;
  }
  journal_unsynced_ = false;
  return true;
}

bool unit_of_work::record(char kind, std::int64_t length, const std::string& path, bool durable) {
  std::string rec;
  put_record(rec, kind, length, path);
  return write_records(rec, durable);
}

bool unit_of_work::write_records(const std::string& records, bool durable) {
  if (journal_.empty()) return true;
  if (journal_fd_ < 0) {
    ::unlink(journal_.c_str());
    // A directory where no file can be made: the caller's file cannot be
    // opened either, and says so.
    journal_fd_ = ::open(journal_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (journal_fd_ < 0) return false;
    journal_slot_ = signal_undo::add_remove(journal_);
    struct stat st{};
    if (::fstat(journal_fd_, &st) != 0 || !write_all(journal_fd_, identity_of(st)) ||
        !sync_directory(directory_part(journal_))) {
      journal_failed_ = true;
      return false;
    }
  }
  if (!write_all(journal_fd_, records)) {
    journal_failed_ = true;
    return false;
  }
  journal_unsynced_ = true;
  return !durable || sync_journal();
}

output_file* unit_of_work::add(std::unique_ptr<output_file> f) {
  files_.push_back(std::move(f));
  return files_.back().get();
}

output_file* unit_of_work::replace(const std::string& path, name_case nc) {
  const std::string target = creation_path(path, nc, false);
  const std::string temporary = output_file::temporary_name(target);
  // Any spelling counts: a twin of other case goes when the file is put
  // in place, and that cannot be undone either.
  const bool makes_new = !exists(path);
  if (!record(temporary_record, static_cast<std::int64_t>(temporary.size()), temporary + target, false))
    return nullptr;
  auto f = std::make_unique<output_file>();
  if (!f->open_replace(path, nc)) return nullptr;
  if (makes_new) {
    const std::string identity = identity_text(f->written_path(), false);
    if (identity.empty() || !record(new_target_record, 0, identity + ' ' + f->final_path(), false)) return nullptr;
    new_targets_.push_back({f->final_path(), identity});
  } else {
    replaces_existing_ = true;
  }
  return add(std::move(f));
}

output_file* unit_of_work::extend(const std::string& path, name_case nc) {
  std::string found = resolve(path);
  // A link (a user's name may be one) is recorded as the file it names:
  // that is the file extended and, after a kill, cut back.
  struct stat st{};
  if (::lstat(found.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(found.c_str(), nullptr);
    if (real != nullptr) {
      found = real;
      std::free(real);
    }
  }
  const std::int64_t size = size_of(found);
  const bool ok = size >= 0 ? record(checked_extended_record, size, identity_text(found, false) + ' ' + found)
                            : record(created_record, 0, creation_path(path, nc, false));
  if (!ok) return nullptr;
  auto f = std::make_unique<output_file>();
  if (!f->open_extend(path, nc)) return nullptr;
  return add(std::move(f));
}

void unit_of_work::close_journal(bool remove) {
  if (journal_fd_ >= 0) ::close(journal_fd_);
  journal_fd_ = -1;
  signal_undo::drop(journal_slot_);
  journal_slot_ = -1;
  if (remove && !journal_.empty()) {
    // The inputs' deletions reach the disk before the journal's does: a
    // crash must not bring an input back with no journal left to delete
    // it again (its mail would come twice).
    std::vector<std::string> inputs;
    for (const input_file& input : inputs_) inputs.push_back(input.path);
    sync_directories_of(inputs);
    ::unlink(journal_.c_str());
    sync_directory(directory_part(journal_));
  }
}

void unit_of_work::delete_when_committed(const std::string& path) {
  inputs_.push_back({path, identity_text(path, true), false});
}

void unit_of_work::deleted_after_commit(const std::string& path) {
  inputs_.push_back({path, identity_text(path, true), true});
}

void unit_of_work::finished() {
  if (committed_ && journal_fd_ >= 0) close_journal(true);
}

bool unit_of_work::will_be_made(const std::string& path) {
  if (!record(created_record, 0, path)) return false;
  made_.push_back({path, signal_undo::add_remove(path)});
  return true;
}

void unit_of_work::drop_made(bool remove) {
  for (const made_file& m : made_) {
    signal_undo::drop(m.slot);
    if (remove) remove_made(m.path);
  }
  made_.clear();
}

const output_file* unit_of_work::commit() {
  if (!sync_journal()) {
    rollback();
    return nullptr;
  }
  for (auto& f : files_) f->start_writeback();
  for (auto& f : files_) {
    if (!f->finish()) {
      const output_file* failed = f.get();
      rollback();
      return failed;
    }
  }
  // Once a file has replaced an old one the set can no longer be undone:
  // from the commit point on, a run killed while putting the files in place
  // is finished by the next one, never left half published. A set of new
  // and extended files only is undone instead, wherever it was killed.
  const bool commit_point = !journal_.empty() && (!inputs_.empty() || replaces_existing_);
  if (commit_point) {
    // The commit point: from here on the next run finishes this one (and
    // an ending signal no longer undoes it). The inputs' records and the
    // commit record go in one write and one flush: a kill or a crash on
    // the way leaves the first of them, and without the commit record the
    // inputs' records stand for nothing.
    std::string records;
    for (const input_file& input : inputs_) {
      // One that is gone already needs nothing after a kill.
      if (!input.identity.empty()) put_record(records, checked_input_record, 0, input.identity + ' ' + input.path);
    }
    put_record(records, commit_record, 0, ".");
    if (!write_records(records, true)) {
      rollback();
      return nullptr;
    }
  }
  // An ending signal from here on leaves the journal to the next run,
  // which finishes or undoes the set as a whole.
  signal_undo::drop(journal_slot_);
  journal_slot_ = -1;
  for (auto& f : files_) f->keep_on_signal();
  for (const made_file& m : made_) signal_undo::drop(m.slot);
  committed_ = true;
  const output_file* failed = nullptr;
  for (auto& f : files_)
    if (!f->publish() && failed == nullptr) failed = f.get();
  std::vector<std::string> published;
  for (auto& f : files_) published.push_back(f->final_path());
  sync_directories_of(published);
  if (failed != nullptr) {
    if (!commit_point) {
      // No commit point: the set is undone, the files already in place
      // too (new ones removed, extended ones cut back), as the journal
      // tells the next run to.
      committed_ = false;
      bool undone = true;
      if (journal_fd_ >= 0) {
        close_journal(false);
        undone = recover(journal_);
      }
      rollback(!undone);
    } else {
      // The journal stays, for the next run to finish.
      close_journal(false);
    }
    return failed;
  }
  bool caller_deletes = false;
  std::vector<const input_file*> used_up;
  for (const input_file& input : inputs_) {
    if (input.by_caller) caller_deletes = true;
    else used_up.push_back(&input);
  }
  delete_inputs(used_up);
  made_.clear();
  // Kept for the caller's deletions, until finished().
  if (!caller_deletes) close_journal(true);
  return nullptr;
}

void unit_of_work::rollback(bool keep_journal) {
  // Last opened first, so a file is cut back before the journal goes.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->abandon();
  // New files already put in place (a set with no commit point).
  for (const new_target& t : new_targets_)
    if (identity_text(t.path, false) == t.identity) ::unlink(t.path.c_str());
  drop_made(true);
  close_journal(!keep_journal);
}

bool unit_of_work::recover(const std::string& journal, std::vector<std::string>* left_alone) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat st{};
  const std::string identity = ::fstat(fd, &st) == 0 ? identity_of(st) : std::string();
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() > max_journal) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (identity.empty() || bytes.compare(0, identity.size(), identity) != 0) {
    // Not a journal this package made for this file: nothing is done by
    // it, and it goes.
    ::unlink(journal.c_str());
    return true;
  }
  bytes.erase(0, identity.size());
  std::vector<journal_record> records;
  // Records after the last zero byte were cut short: their steps were
  // never taken.
  bool committed = false;
  for (std::size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1) {
    journal_record r;
    if (!parse_record(std::string_view(bytes).substr(at, end - at), r)) continue;
    committed = committed || r.kind == commit_record;
    records.push_back(std::move(r));
  }
  bool ok = true;
  for (journal_record& r : records) {
    if (r.kind == new_target_record) {
      std::string recorded;
      if (committed || !split_identity(r, recorded)) continue;
      if (same_file(r, recorded)) ok = ::unlink(r.path.c_str()) == 0 && ok;
      continue;
    }
    if (r.kind == checked_extended_record || r.kind == checked_input_record) {
      std::string recorded;
      if (!split_identity(r, recorded)) continue;
      if (!same_file(r, recorded)) {
        // Not the file this run used: someone else's now, never touched.
        if (left_alone != nullptr && (committed ? r.kind == checked_input_record : r.kind == checked_extended_record) &&
            files::exists(r.path))
          left_alone->push_back(r.path);
        continue;
      }
      r.kind = r.kind == checked_input_record ? input_record : extended_record;
    }
    ok = (committed ? finish_record(r) : undo_record(r)) && ok;
  }
  if (ok) {
    ::unlink(journal.c_str());
    sync_directory(directory_part(journal));
  }
  return ok;
}

}  // namespace dov::files
