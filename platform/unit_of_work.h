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
// A run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT before its commit
// point is rolled back by the signal handler (platform/signal_undo.h).
// A run that is killed cannot roll back. With a journal, the set records
// what undoing each file takes before it touches the file (synced to the
// disk), and recover() at the start of the next run undoes it; a run
// killed after its commit point is finished by recover() instead. A set
// has a commit point when it deletes inputs or replaces a file that
// exists; one that only makes new files and extends others has none and
// is undone whole wherever it was killed (the new files it had put in
// place removed, when they are still its own).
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
  // with errno set when it cannot be opened (nor the journal created), or
  // when the journal cannot be written (then journal_failed()). The file
  // lives as long as the set.
  output_file* replace(const std::string& path, name_case nc);
  output_file* extend(const std::string& path, name_case nc);
  bool journal_failed() const { return journal_failed_; }
  const std::string& journal() const { return journal_; }

  // A file another program is about to make at `path`, where nothing is
  // now (an archiver unpacking into the directory): removed by a rollback,
  // an ending signal or recover(), as a file the set created would be, so
  // a half-made one never outlives a run that did not commit. False when
  // the journal cannot be written (journal_failed()); nothing may be made
  // there then.
  bool will_be_made(const std::string& path);

  // Input that the work uses up: deleted by commit() once the output is
  // in place, and by recover() when a run was killed after its commit
  // point; each time only while it is the file it is now (device, inode,
  // size and modification time are recorded), never one that took its
  // name or changed since.
  void delete_when_committed(const std::string& path);
  // An input the caller deletes itself once commit() succeeded (by a DEL
  // whose messages go to a file): recorded as above for recover(), left by
  // commit(), which then keeps the journal until finished(), so a kill
  // between the commit and the caller's deletion is finished by the next
  // run.
  void deleted_after_commit(const std::string& path);
  // After the caller's deletions: the journal kept for them is removed.
  void finished();

  // Finishes every file; records the commit point (with the inputs to
  // delete, when there are any); publishes the files, syncs their
  // directories, deletes the inputs and removes the journal. nullptr on
  // success. A file that cannot be finished is returned (its name() and
  // error() say which and why) with every file of the set rolled back; so
  // is one that cannot be put in place after the commit point, the rest
  // then kept and the journal left for the next run to finish. nullptr and
  // not committed(): the commit point could not be written (the journal,
  // journal_failed()), everything rolled back.
  const output_file* commit();
  // Every file abandoned (temporaries removed, extended files cut back,
  // created files removed, will_be_made files removed); the journal goes
  // too unless `keep_journal` (an undo that did not succeed is left for
  // the next run to finish).
  void rollback(bool keep_journal = false);
  bool committed() const { return committed_; }

  // Undoes what a killed run recorded in `journal`: its temporaries
  // removed, the files it extended cut back to their recorded lengths, the
  // files it created removed. A run killed after its commit point is
  // finished instead: its temporaries renamed over their targets, its
  // inputs deleted. Then the journal is removed. Without a journal there
  // is nothing to do. False when something could not be done (the journal
  // then stays). A file the journal names that is no longer the file the
  // run used (another took its name, or it changed since) is left as it
  // is, and its path added to `left_alone`.
  static bool recover(const std::string& journal, std::vector<std::string>* left_alone = nullptr);

 private:
  // Appends a record to the journal. `durable` syncs it (and every one
  // written before) at once; otherwise that waits for the next record that
  // is, or for the commit. Recorded so are a replacement's temporary file
  // and, for a new target, its identity (the data is renamed into place at
  // the commit and never reaches a user's file before it, and a temporary
  // file left unrecorded is removed by the next opening of the same file),
  // and the inputs of the commit point (read only when the commit record
  // after them is there).
  bool record(char kind, std::int64_t length, const std::string& path, bool durable = true);
  // Records made one after the other (the commit's inputs, then the
  // commit record), in one write.
  bool write_records(const std::string& records, bool durable);
  bool sync_journal();
  output_file* add(std::unique_ptr<output_file> f);
  void close_journal(bool remove);

  std::string journal_;
  int journal_fd_ = -1;
  int journal_slot_ = -1;  // signal_undo's slot of the journal
  bool journal_failed_ = false;
  bool journal_unsynced_ = false;  // records written since the last sync
  bool committed_ = false;
  std::vector<std::unique_ptr<output_file>> files_;
  struct input_file {
    std::string path;
    std::string identity;  // as the journal records it; "" when not there
    bool by_caller;
  };
  std::vector<input_file> inputs_;
  // Deletes the inputs the commit used up, several at once.
  void delete_inputs(const std::vector<const input_file*>& inputs);
  struct made_file {
    std::string path;
    int slot;  // signal_undo's
  };
  std::vector<made_file> made_;
  struct new_target {
    std::string path;
    std::string identity;  // the temporary's, which the rename keeps
  };
  std::vector<new_target> new_targets_;
  bool replaces_existing_ = false;
  void drop_made(bool remove);
};

}  // namespace dov::files
