// The packets read ahead on a helper thread, one after the other: each
// packet's header bytes, then its bytes in pieces of a fixed size, while
// the calling thread converts what came before. The helper only reads;
// a packet that cannot be opened or read is the caller's to report, at
// its place in the order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/quiet_thread.h"

namespace dov::pkt2kyr {

struct packet_piece {
  // Room: the bytes lie from `headroom` on, so that the end of the last
  // piece can be put right before them without a copy of these.
  std::string room;
  std::size_t length = 0;
  bool header = false;  // the packet's first bytes (at most header_size)
  bool last = false;    // the packet ends with these bytes
  int open_error = 0;   // the packet could not be opened (errno); nothing read
  int read_error = 0;   // the read that ended the packet failed (errno)
  std::exception_ptr failure;  // no memory could be had for the piece
  const char* data() const { return room.data() + headroom; }

  static constexpr std::size_t headroom = 1 << 16;
};

class packet_feed {
 public:
  // Reads the packets `paths` in that order: `header_size` bytes of each,
  // then pieces of `piece_size`.
  packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size);
  packet_feed(const packet_feed&) = delete;
  packet_feed& operator=(const packet_feed&) = delete;
  ~packet_feed();

  // The next piece in order; the caller's until the next call (its room
  // may be swapped for another string meanwhile). std::bad_alloc when the
  // piece found no memory.
  packet_piece& next();

 private:
  void work();
  void fill(std::size_t n);  // the ring's piece n from the files
  bool fill_or_fail(std::size_t n);  // the same; false when no memory could be had
  void read_on(packet_piece& p, std::size_t wanted);

  const std::vector<std::string> paths_;
  const std::size_t header_size_, piece_size_;
  // The helper's place in the packets.
  std::size_t packet_ = 0;
  std::FILE* file_ = nullptr;
  bool at_header_ = true;

  static constexpr std::size_t ring_size = 4;
  packet_piece pieces_[ring_size];
  bool ready_[ring_size] = {};
  std::size_t taken_ = 0;
  bool holding_ = false;
  bool done_ = false;  // every packet read (the helper has ended)
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::unique_ptr<platform::quiet_thread> helper_;  // none: next() reads
};

}  // namespace dov::pkt2kyr
