// MESSAGES.DAT read and cut into runs of whole messages on a helper thread,
// ahead of the conversion: while the calling thread writes one run's
// entries, the next runs are read. The helper only reads and counts; what
// a run ends with (the limit, a damaged file, the end) is for the caller
// to act on, in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <memory>
#include <vector>

#include "platform/quiet_thread.h"
#include "qwk2kyr/packet_reader.h"

namespace dov::qwk {

struct message_run {
  // What comes after the run's messages.
  enum class then {
    more,     // the next run
    end,      // the end of MESSAGES.DAT (a piece of a block after it is padding)
    limit,    // a message over the limit: it and the rest stay in the packet
    damaged,  // a message whose blocks are not all there, or a failed read
    large,    // a message larger than a run: `bytes` from large_at hold its
              // first bytes, the runs after it the rest (large_rest)
  };
  std::vector<std::uint8_t> bytes;
  std::size_t filled = 0;
  std::vector<std::size_t> starts;  // where each whole message's header block lies
  std::uint32_t count = 0;          // the entry count after the run's messages
  then after = then::more;
  std::size_t large_at = 0;
  bool large_rest = false;  // the run holds only bytes of the large message before it
  int error = 0;            // then::damaged: the system's reason (0 when the file is short)
  std::exception_ptr failure;  // no memory could be had for the run
};

class message_splitter {
 public:
  // Room of a run: a message larger than this comes in pieces.
  static constexpr std::size_t run_capacity = 1 << 18;

  // Reads `file` (its producer block already read) from now on; `count`
  // entries come before its messages, at most `most` entries in all.
  message_splitter(messages_file& file, std::uint32_t count, std::uint32_t most);
  message_splitter(const message_splitter&) = delete;
  message_splitter& operator=(const message_splitter&) = delete;
  ~message_splitter();

  // The next run, in order; it stays the caller's until the next call
  // (its buffer may be swapped for another of the same size meanwhile).
  // std::bad_alloc when the run found no memory.
  message_run& next();

 private:
  void work();
  // Fills `r` from the file; false when nothing follows it.
  bool fill(message_run& r);
  // The same; a run that finds no memory holds the failure, which next()
  // throws on the caller's thread.
  bool fill_or_fail(message_run& r);
  std::size_t read(std::uint8_t* to, std::size_t n);

  messages_file& file_;
  std::uint32_t count_;
  const std::uint32_t most_;
  std::vector<std::uint8_t> carried_;
  std::size_t large_left_ = 0;  // bytes of a large message still to come

  static constexpr std::size_t ring_size = 3;
  message_run runs_[ring_size];
  bool ready_[ring_size] = {};
  std::size_t taken_ = 0;       // runs handed to the caller so far
  bool holding_ = false;        // the caller holds run (taken_ - 1)
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::unique_ptr<platform::quiet_thread> helper_;  // none: next() reads
};

}  // namespace dov::qwk
