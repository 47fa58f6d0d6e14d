// A set of output files that become the user's all at once or not at all.
//
// The files are opened through the set (replace or extend, output_file.h)
// and written by the caller. commit() makes them whole and durable first
// (every file written out, fdatasync'd and closed, each step checked) and
// only then puts them in place: the replacements renamed over their
// targets, the directories synced. Until commit() has succeeded, nothing
// of the user's is changed for good: a failure, a destructor or the end of
// the program through exit() (fatal_error) rolls every file back, so the
// caller may delete its input only after commit() returned success.
//
// A run that is killed cannot roll back. With a journal, the set records
// what undoing each file takes before it touches the file (synced to the
// disk), and recover() at the start of the next run undoes it.
//
// A set may also retire files: input that must be gone once the output is
// in place (a reply list, once the packet holds the replies). A retired
// file is moved aside at once, put back by a rollback and deleted by
// commit(). A set that retires files writes a commit record to its journal
// before the first file is published; a killed run whose journal holds it
// is finished by recover() instead of undone, so the output and the
// retired input are never both there, nor both gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"

namespace dov::files {

class unit_of_work {
 public:
  // `journal`: "" for none, or the path of the journal file (a dot-file in
  // the directory written, held by the directory lock of the run).
  explicit unit_of_work(std::string journal = {});
  ~unit_of_work();  // rolls back what was not committed
  unit_of_work(const unit_of_work&) = delete;
  unit_of_work& operator=(const unit_of_work&) = delete;

  // Opens a file of the set (see output_file for the two ways); nullptr
  // with errno set when it cannot be opened, or when the journal cannot be
  // written (then journal_failed()). The file lives as long as the set.
  output_file* replace(const std::string& path, name_case nc);
  output_file* extend(const std::string& path, name_case nc);
  // Moves the ordinary file `path` to retired_name(path). Only after a
  // file of the set was opened. False (errno set) when it cannot be moved
  // or the journal cannot be written (then journal_failed()); the file is
  // then where it was.
  bool retire(const std::string& path);
  bool journal_failed() const { return journal_failed_; }
  const std::string& journal() const { return journal_; }

  // Finishes every file, then publishes them, syncs their directories,
  // deletes the retired files and removes the journal. nullptr on success;
  // otherwise the file that failed (its name() and error() say which and
  // why; journal_failed() when it was the commit record), with every file
  // of the set rolled back.
  const output_file* commit();
  // Every file abandoned (temporaries removed, extended files cut back,
  // created files removed), every retired file put back, and the journal
  // removed.
  void rollback();
  bool committed() const { return committed_; }

  // Undoes what a killed run recorded in `journal`: its temporaries
  // removed, the files it extended cut back to their recorded lengths, the
  // files it created removed, its retired files put back; then the journal
  // is removed. A run killed after its commit record is finished instead:
  // the temporaries still there renamed over their targets, the retired
  // files deleted. Without a journal there is nothing to do. False when
  // something could not be undone or finished.
  static bool recover(const std::string& journal);

  // Where retire() moves `path`: a dot-file beside it.
  static std::string retired_name(const std::string& path);

 private:
  bool record(char kind, std::int64_t length, const std::string& path);
  bool record_commit();
  void put_back_retired();
  output_file* add(std::unique_ptr<output_file> f);
  void close_journal(bool remove);

  std::string journal_;
  int journal_fd_ = -1;
  bool journal_failed_ = false;
  bool committed_ = false;
  std::vector<std::unique_ptr<output_file>> files_;
  std::vector<std::string> retired_;  // the original paths, moved aside
};

}  // namespace dov::files
