#include "pkt2kyr/packet_feed.h"

#include <cerrno>

#include "platform/files.h"

namespace dov::pkt2kyr {

packet_feed::packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size)
    : paths_(std::move(paths)),
      header_size_(header_size),
      piece_size_(piece_size),
      pieces_([this](packet_piece& p) { return fill(p); }) {}

bool packet_feed::fill(packet_piece& p) {
  p.length = 0;
  p.last = false;
  p.open_error = p.read_error = 0;
  if (packet_ >= paths_.size()) {
    p.last = true;
    return false;
  }
  if (!file_) {
    file_.reset(files::open_read(paths_[packet_]));
    if (!file_) {
      p.open_error = errno != 0 ? errno : ENOENT;
      p.last = true;
      ++packet_;
    } else {
      // Large reads straight into the pieces, no copy through a buffer.
      std::setvbuf(file_.get(), nullptr, _IONBF, 0);
      read_on(p, header_size_);
    }
  } else {
    read_on(p, piece_size_);
  }
  return packet_ < paths_.size();
}

void packet_feed::read_on(packet_piece& p, std::size_t wanted) {
  if (p.room.size() < packet_piece::headroom + wanted) p.room.resize(packet_piece::headroom + wanted);
  errno = 0;
  p.length = std::fread(p.room.data() + packet_piece::headroom, 1, wanted, file_.get());
  if (p.length == wanted) return;
  // The packet ends here.
  if (std::ferror(file_.get())) p.read_error = errno != 0 ? errno : EIO;
  p.last = true;
  file_.reset();
  ++packet_;
}

}  // namespace dov::pkt2kyr
