#include "platform/unit_of_work.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace dov::files {
namespace {

// Journal records, each "K LENGTH PATH" ended by a zero byte (a path may
// hold any byte but zero). A record is synced before the step it undoes is
// taken, so a record cut short by a kill stands for a step never taken.
constexpr char temporary_record = 'T';  // remove PATH
constexpr char created_record = 'C';    // remove PATH (an ordinary file)
constexpr char extended_record = 'X';   // cut PATH back to LENGTH
constexpr char retired_record = 'M';    // PATH moved to its retired name: put it back
// Written together, once every file is whole on the disk: from here on a
// killed run is finished, not undone.
constexpr char publish_record = 'P';    // PATH is the temporary (LENGTH bytes), then its target
constexpr char commit_record = 'K';     // the end of the commit records
constexpr std::string_view commit_path = "commit";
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
  for (unit_of_work* u : sets) u->rollback();
}

bool regular_file(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::int64_t size_of(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string journal_record(char kind, std::int64_t length, std::string_view path) {
  std::string rec(1, kind);
  rec += ' ';
  rec += std::to_string(length);
  rec += ' ';
  rec += path;
  rec += '\0';
  return rec;
}

struct parsed_record {
  char kind;
  std::int64_t length;
  std::string path;
};

// "K LENGTH PATH"; nothing for a record that is not one.
std::optional<parsed_record> parse_record(std::string_view rec) {
  if (rec.size() < 5 || rec[1] != ' ') return std::nullopt;
  const std::size_t space = rec.find(' ', 2);
  if (space == std::string_view::npos || space + 1 >= rec.size()) return std::nullopt;
  std::int64_t length = 0;
  const auto [end, ec] = std::from_chars(rec.data() + 2, rec.data() + space, length);
  if (ec != std::errc() || end != rec.data() + space || length < 0) return std::nullopt;
  return parsed_record{rec[0], length, std::string(rec.substr(space + 1))};
}

// Moves `from` to `to` only when nothing is at `to`: a file that came
// there since is never overwritten.
bool put_back(const std::string& from, const std::string& to) {
  if (!regular_file(from)) return true;
  struct stat st{};
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool undo_record(const parsed_record& r) {
  switch (r.kind) {
    case temporary_record:
    case created_record:
      return !regular_file(r.path) || ::unlink(r.path.c_str()) == 0;
    case extended_record:
      // Only ever cut back: a file found shorter is left as it is.
      return !regular_file(r.path) || size_of(r.path) <= r.length || ::truncate(r.path.c_str(), r.length) == 0;
    case retired_record:
      return put_back(unit_of_work::retired_name(r.path), r.path);
    default:
      return true;
  }
}

// The steps of commit() after its commit record, taken again.
bool finish_record(const parsed_record& r) {
  switch (r.kind) {
    case publish_record: {
      if (r.length <= 0 || static_cast<std::size_t>(r.length) >= r.path.size()) return true;
      const std::string temporary = r.path.substr(0, static_cast<std::size_t>(r.length));
      const std::string target = r.path.substr(static_cast<std::size_t>(r.length));
      if (!regular_file(temporary)) return true;  // published already
      if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
      sync_directory(directory_part(target));
      return true;
    }
    case retired_record: {
      const std::string retired = unit_of_work::retired_name(r.path);
      if (!regular_file(retired)) return true;
      if (::unlink(retired.c_str()) != 0) return false;
      sync_directory(directory_part(retired));
      return true;
    }
    default:
      return true;  // extended and created files stay as written
  }
}

}  // namespace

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

bool unit_of_work::record(char kind, std::int64_t length, const std::string& path) {
  if (journal_.empty()) return true;
  if (journal_fd_ < 0) {
    ::unlink(journal_.c_str());
    journal_fd_ = ::open(journal_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (journal_fd_ < 0 || !sync_directory(directory_part(journal_))) {
      journal_failed_ = true;
      return false;
    }
  }
  if (!write_all(journal_fd_, journal_record(kind, length, path)) || ::fdatasync(journal_fd_) != 0) {
    journal_failed_ = true;
    return false;
  }
  return true;
}

bool unit_of_work::record_commit() {
  if (journal_.empty() || retired_.empty()) return true;
  if (journal_fd_ < 0) {
    journal_failed_ = true;
    return false;
  }
  // One write, one sync: the records count only with the last of them.
  std::string recs;
  for (const auto& f : files_) {
    if (!f->replacing()) continue;
    recs += journal_record(publish_record, static_cast<std::int64_t>(f->written_path().size()),
                           f->written_path() + f->final_path());
  }
  recs += journal_record(commit_record, 0, commit_path);
  if (!write_all(journal_fd_, recs) || ::fdatasync(journal_fd_) != 0) {
    journal_failed_ = true;
    return false;
  }
  return true;
}

std::string unit_of_work::retired_name(const std::string& path) {
  const std::string dir = directory_part(path);
  return dir + "." + path.substr(dir.size()) + ".old";
}

bool unit_of_work::retire(const std::string& path) {
  if (files_.empty()) {
    errno = EINVAL;
    return false;
  }
  if (!regular_file(path)) {
    errno = ENOENT;
    return false;
  }
  if (!record(retired_record, 0, path)) return false;
  const std::string retired = retired_name(path);
  ::unlink(retired.c_str());  // a leftover of its own kind
  if (::rename(path.c_str(), retired.c_str()) != 0) return false;
  retired_.push_back(path);
  return true;
}

void unit_of_work::put_back_retired() {
  for (auto it = retired_.rbegin(); it != retired_.rend(); ++it) put_back(retired_name(*it), *it);
  retired_.clear();
}

output_file* unit_of_work::add(std::unique_ptr<output_file> f) {
  files_.push_back(std::move(f));
  return files_.back().get();
}

output_file* unit_of_work::replace(const std::string& path, name_case nc) {
  if (!record(temporary_record, 0, output_file::temporary_name(creation_path(path, nc, false)))) return nullptr;
  auto f = std::make_unique<output_file>();
  if (!f->open_replace(path, nc)) return nullptr;
  return add(std::move(f));
}

output_file* unit_of_work::extend(const std::string& path, name_case nc) {
  const std::string found = resolve(path);
  const std::int64_t size = size_of(found);
  const bool ok = size >= 0 ? record(extended_record, size, found)
                            : record(created_record, 0, creation_path(path, nc, false));
  if (!ok) return nullptr;
  auto f = std::make_unique<output_file>();
  if (!f->open_extend(path, nc)) return nullptr;
  return add(std::move(f));
}

void unit_of_work::close_journal(bool remove) {
  if (journal_fd_ >= 0) ::close(journal_fd_);
  journal_fd_ = -1;
  if (remove && !journal_.empty()) {
    ::unlink(journal_.c_str());
    sync_directory(directory_part(journal_));
  }
}

const output_file* unit_of_work::commit() {
  for (auto& f : files_) {
    if (!f->finish()) {
      const output_file* failed = f.get();
      rollback();
      return failed;
    }
  }
  if (!record_commit()) {
    rollback();
    journal_failed_ = true;
    return files_.front().get();  // retire() made sure there is one
  }
  for (auto& f : files_) {
    if (!f->publish()) {
      const output_file* failed = f.get();
      rollback();  // what was published already stays published
      return failed;
    }
  }
  std::vector<std::string> dirs;
  for (auto& f : files_) {
    const std::string dir = directory_part(f->final_path());
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  for (const std::string& dir : dirs) sync_directory(dir);
  // The output is in place: the retired input goes. One that cannot be
  // deleted stays a dot-file, which no search sees.
  std::vector<std::string> retired_dirs;
  for (const std::string& path : retired_) {
    ::unlink(retired_name(path).c_str());
    const std::string dir = directory_part(path);
    if (std::find(retired_dirs.begin(), retired_dirs.end(), dir) == retired_dirs.end()) retired_dirs.push_back(dir);
  }
  for (const std::string& dir : retired_dirs) sync_directory(dir);
  retired_.clear();
  committed_ = true;
  close_journal(true);
  return nullptr;
}

void unit_of_work::rollback() {
  // Last opened first, so a file is cut back before the journal goes.
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->abandon();
  put_back_retired();
  close_journal(true);
}

bool unit_of_work::recover(const std::string& journal) {
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() > max_journal) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Records after the last zero byte were cut short: their steps were
  // never taken.
  std::vector<parsed_record> records;
  bool committing = false;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1) {
    if (auto r = parse_record(std::string_view(bytes).substr(at, end - at))) {
      committing = committing || (r->kind == commit_record && r->path == commit_path);
      records.push_back(std::move(*r));
    }
  }
  bool ok = true;
  for (const parsed_record& r : records) ok = (committing ? finish_record(r) : undo_record(r)) && ok;
  if (ok) {
    ::unlink(journal.c_str());
    sync_directory(directory_part(journal));
  }
  return ok;
}

}  // namespace dov::files
