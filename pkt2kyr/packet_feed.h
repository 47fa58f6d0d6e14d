// The packets read ahead on a helper thread, one after the other: each
// packet's header bytes, then its bytes in pieces of a fixed size, while
// the calling thread converts what came before. The helper only reads;
// a packet that cannot be opened or read is the caller's to report, at
// its place in the order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/filled_ahead.h"

namespace dov::pkt2kyr {

struct packet_piece {
  // Room: the bytes lie from `headroom` on, so that the end of the last
  // piece can be put right before them without a copy of these.
  std::string room;
  std::size_t length = 0;
  bool last = false;    // the packet ends with these bytes
  int open_error = 0;   // the packet could not be opened (errno); nothing read
  int read_error = 0;   // the read that ended the packet failed (errno)
  const char* data() const { return room.data() + headroom; }

  static constexpr std::size_t headroom = 1 << 16;
};

class packet_feed {
 public:
  // Reads the packets `paths` in that order: `header_size` bytes of each,
  // then pieces of `piece_size`.
  packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size);

  // The next piece in order; the caller's until the next call (its room
  // may be swapped for another string meanwhile). std::bad_alloc when the
  // piece found no memory.
  packet_piece& next() { return pieces_.next(); }

 private:
  struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // The next piece from the files; false after the last packet's last.
  bool fill(packet_piece& p);
  void read_on(packet_piece& p, std::size_t wanted);

  const std::vector<std::string> paths_;
  const std::size_t header_size_, piece_size_;
  // The helper's place in the packets.
  std::size_t packet_ = 0;
  std::unique_ptr<std::FILE, file_closer> file_;  // none: a header is next
  filled_ahead<packet_piece, 4> pieces_;  // last: its helper uses the members above
};

}  // namespace dov::pkt2kyr
