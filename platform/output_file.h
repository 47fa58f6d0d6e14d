// The one way the package writes a file: every write, flush and close is
// checked, and the first failure is remembered so the caller can stop
// with the file's name before anything that depends on the file happens.
//
// A file is opened in one of two ways, each with its own undo:
// - replace: the new content is written under a temporary name in the
//   target's directory (a dot-file, so no directory search sees it) and
//   renamed over the target only by publish(); abandon() removes the
//   temporary, so the old file is never touched.
// - extend: written at the end of the file (created when missing);
//   abandon() cuts it back to the length it had when it was opened, or
//   removes it when this open created it.
// Nothing is made durable until finish(): the buffer written out, the data
// flushed to the disk (fdatasync) and the file closed, each checked.
// unit_of_work (platform/unit_of_work.h) runs these steps for a set of
// files at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace dov::files {

class output_file {
 public:
  output_file() = default;
  ~output_file();  // abandons a file that was opened and not published
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // New content for `path`, written under temporary_name(path). The final
  // name follows the rules of create() (files.h): a package name in upper
  // case, an other-case twin replaced, a symbolic link replaced and never
  // written through. False (errno set) when the temporary cannot be made,
  // and (errno special_file_error) when the target is a device, pipe or
  // socket: that is never replaced.
  bool open_replace(const std::string& path, name_case nc);
  // Writes at the end of `path`, found case-insensitively, created under
  // the rules of create() when missing. Only an ordinary file is extended:
  // a pipe, device or directory there (or a symbolic link, for a package
  // name) gives false with errno set, and the open never waits for a
  // reader.
  bool open_extend(const std::string& path, name_case nc);

  // Buffered; once anything has failed, further bytes are dropped.
  void write(std::string_view bytes);
  void write(const void* data, std::size_t n) { write(std::string_view(static_cast<const char*>(data), n)); }

  bool is_open() const { return fd_ >= 0; }
  // True once a write, flush, sync, close or rename has failed.
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // errno of the first failure, 0 when none
  // The path given to open_*: the name to report.
  const std::string& name() const { return name_; }
  // Byte offset of the next write: the start length plus what was written.
  std::int64_t offset() const { return offset_; }
  // Length of the file when it was opened (0 for a replacement).
  std::int64_t start_length() const { return start_; }
  bool created() const { return created_; }
  bool replacing() const { return replacing_; }
  // Where the bytes are written now (the temporary for a replacement).
  const std::string& written_path() const { return written_; }
  // Where they end up (the target, as it will lie on disk).
  const std::string& final_path() const { return final_; }

  // Writes out the buffer; false when anything failed so far.
  bool flush();
  // flush, then asks the disk to start writing what is not yet on its way,
  // without waiting: a set of files started so before each is finished
  // costs about one flush, not one each.
  void start_writeback();
  // flush, fdatasync, close. False (and failed()) when any step failed;
  // the file can still be abandoned afterwards.
  bool finish();
  // After finish(): a replacement is renamed over its target (twins of
  // other letter case removed after). An extended file needs nothing.
  // The caller syncs the directory (sync_directory).
  bool publish();
  // Undoes the open (see the top of this file) and closes. Harmless when
  // nothing is open or the file was already published.
  void abandon();
  // Until published or abandoned, a file is also undone when the program
  // is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT (signal_undo.h); from
  // now on it is not (past a commit point, the next run finishes it).
  void keep_on_signal();

  // The temporary name a replacement of `final_path` is written under.
  static std::string temporary_name(const std::string& final_path);

  static constexpr std::size_t buffer_size = 1 << 16;
  // Every this many bytes written, the disk is asked to start writing them
  // (without waiting), so the flush of finish() finds little left to do.
  static constexpr std::int64_t writeback_step = 1 << 20;

 private:
  bool write_out(const char* data, std::size_t n);
  // The disk asked to start on what was written since the last time: by
  // this thread (`here`) or by a helper beside it.
  void kick_writeback(bool here);
  void fail(int err);
  void reset();

  int fd_ = -1;
  int undo_slot_ = -1;  // signal_undo's slot, -1 for none
  int error_ = 0;
  bool replacing_ = false;
  bool created_ = false;
  bool finished_ = false;   // data synced and closed
  bool settled_ = false;    // published or undone: nothing left to undo
  std::int64_t start_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t written_out_ = 0;     // bytes handed to the file since the open
  std::int64_t writeback_from_ = 0;  // of those, where the next early write-back starts
  std::string name_, written_, final_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// fsync of a directory, so the names made or renamed in it last. "" is the
// current directory. False when it fails.
bool sync_directory(const std::string& dir);

}  // namespace dov::files
