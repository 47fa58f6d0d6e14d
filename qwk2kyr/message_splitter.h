// MESSAGES.DAT read and cut into runs of whole messages on a helper thread,
// ahead of the conversion: while the calling thread writes one run's
// entries, the next runs are read. The helper only reads and counts; what
// a run ends with (the limit, a damaged file, the end) is for the caller
// to act on, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/filled_ahead.h"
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
              // first bytes, the runs after it the rest
  };
  std::vector<std::uint8_t> bytes;
  std::size_t filled = 0;
  std::vector<std::size_t> starts;  // where each whole message's header block lies
  std::uint32_t count = 0;          // the entry count after the run's messages
  then after = then::more;
  std::size_t large_at = 0;
  int error = 0;            // then::damaged: the system's reason (0 when the file is short)
};

class message_splitter {
 public:
  // Room of a run: a message larger than this comes in pieces.
  static constexpr std::size_t run_capacity = 1 << 18;

  // Reads `file` (its producer block already read) from now on; `count`
  // entries come before its messages, at most `most` entries in all.
  message_splitter(messages_file& file, std::uint32_t count, std::uint32_t most);

  // The next run, in order; it stays the caller's until the next call
  // (its buffer may be swapped for another meanwhile).
  // std::bad_alloc when the run found no memory.
  message_run& next() { return runs_.next(); }

 private:
  // Fills `r` from the file; false when nothing follows it.
  bool fill(message_run& r);
  std::size_t read(std::uint8_t* to, std::size_t n);

  messages_file& file_;
  std::uint32_t count_;
  const std::uint32_t most_;
  std::vector<std::uint8_t> carried_;
  std::size_t large_left_ = 0;  // bytes of a large message still to come
  filled_ahead<message_run, 3> runs_;  // last: its helper uses the members above
};

}  // namespace dov::qwk
