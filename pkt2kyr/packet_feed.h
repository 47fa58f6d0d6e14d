// The packets read ahead on a helper thread, one after the other, and cut
// into pieces of whole messages: each packet's header bytes, then pieces
// of about a fixed size with the messages found in them, while the
// calling thread converts what came before. A message larger than a piece
// gets a piece of its own, read on until it is whole.
//
// The helper also numbers the messages and finds each echomail message's
// area, in the order of first appearance that the calling thread would
// follow, on its own copy of the areas: the calling thread is left only
// what depends on the message limit, a piece at a time. A packet that
// cannot be opened or read, or whose bytes are damaged, is the caller's
// to report, at its place in the order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/filled_ahead.h"
#include "pkt2kyr/fido_entry.h"
#include "pkt2kyr/message_batch.h"

namespace dov::pkt2kyr {

// What follows a piece's messages.
enum class piece_end {
  more,        // the packet goes on in the next piece
  end_mark,    // the packet's end mark
  wrong_type,  // a message of another type than 2
  damaged,     // a message whose head text overruns its room
  cut,         // the packet's bytes end inside a message
};

struct packet_piece {
  std::vector<char> room;  // the bytes, `length` of them from the start
  std::size_t length = 0;
  // The whole messages, viewing `room` (they keep viewing it when the room
  // is swapped into another vector), numbered on from the last piece's,
  // with their areas.
  std::vector<message_batch::message> messages;
  // The areas the messages' tags made, in their order.
  struct area_made {
    std::size_t message = 0;  // the message (in `messages`) whose tag made it
    unsigned area = 0;
    std::string tag;  // in upper case
  };
  std::vector<area_made> areas_made;
  // The echomail messages (in `messages`) left without an area, all 255
  // being taken, in order.
  std::vector<std::size_t> unplaced;
  piece_end end = piece_end::more;
  bool cut_head_whole = false;  // cut: the head of the message that was cut is whole
  bool grown = false;           // the piece holds one message larger than a piece
  int open_error = 0;           // the packet could not be opened (errno); nothing read
  int read_error = 0;           // the read that ended the packet failed (errno)
  std::string_view bytes() const { return std::string_view(room.data(), length); }
};

class packet_feed {
 public:
  // Reads the packets `paths` in that order: `header_size` bytes of each,
  // then pieces of about `piece_size`, up to each packet's end mark. The
  // areas start as `areas` stand; the first message is number
  // `numbered + 1`.
  packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size, area_map areas,
              unsigned numbered);

  // The next piece in order: a packet's header bytes (`messages` empty,
  // `end` more; fewer bytes than a header when the packet is shorter or
  // its read failed), then its pieces up to one that does not end with
  // `more`. The caller's until the next call (its room and messages may be
  // swapped for others meanwhile). std::bad_alloc when the piece found no
  // memory.
  packet_piece& next() { return pieces_.next(); }

 private:
  struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // The next piece from the files; false after the last packet's last.
  bool fill(packet_piece& p);
  void start_packet(packet_piece& p);
  // Reads on into the room after its bytes; false when the packet ended
  // (the file is then closed).
  bool read_on(packet_piece& p, std::size_t wanted);
  // The whole messages from the start of the room, with their areas; what
  // ended them.
  fido::scan_result take_messages(packet_piece& p, std::size_t& at);
  void end_packet();

  const std::vector<std::string> paths_;
  const std::size_t header_size_, piece_size_;
  // The helper's own, from here on.
  area_map areas_;
  unsigned numbered_;
  std::size_t packet_ = 0;                        // the helper's place in the packets
  std::unique_ptr<std::FILE, file_closer> file_;  // none: a header is next
  std::string carry_;                             // the start of a message the last piece did not hold whole
  std::string tag_scratch_;
  filled_ahead<packet_piece, 4> pieces_;  // last: its helper uses the members above
};

}  // namespace dov::pkt2kyr
