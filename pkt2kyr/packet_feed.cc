#include "pkt2kyr/packet_feed.h"

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace dov::pkt2kyr {

packet_feed::packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size,
                         area_map areas, unsigned numbered)
    : paths_(std::move(paths)),
      header_size_(header_size),
      piece_size_(piece_size),
      areas_(std::move(areas)),
      numbered_(numbered),
      pieces_([this](packet_piece& p) { return fill(p); }) {}

bool packet_feed::fill(packet_piece& p) {
  p.length = 0;
  p.messages.clear();
  p.areas_made.clear();
  p.unplaced.clear();
  p.end = piece_end::more;
  p.cut_head_whole = p.grown = false;
  p.open_error = p.read_error = 0;
  if (packet_ >= paths_.size()) return false;  // not asked for: the last packet ended
  if (!file_) {
    start_packet(p);
    return packet_ < paths_.size();
  }
  // Room left large by a message larger than a piece is given back. Room
  // is made a little larger than it must be, and at once to its size: the
  // carry differs from piece to piece, and a vector grown a byte at a time
  // doubles, touching twice the memory.
  const std::size_t usual = carry_.size() + piece_size_;
  if (p.room.size() > 2 * usual) std::vector<char>().swap(p.room);
  if (p.room.size() < usual) {
    const std::size_t size = usual + piece_size_ / 8;
    p.room.reserve(size);
    p.room.resize(size);
  }
  std::copy(carry_.begin(), carry_.end(), p.room.begin());
  p.length = carry_.size();
  carry_.clear();
  bool more = read_on(p, piece_size_);
  std::size_t at = 0;
  fido::scan_result r = take_messages(p, at);
  while (r.status == fido::scan_status::incomplete && more && p.messages.empty()) {
    // Nothing whole: a message larger than the room, read on into room
    // twice as large until it is whole.
    p.grown = true;
    more = read_on(p, p.length);
    r = take_messages(p, at);
  }
  switch (r.status) {
    case fido::scan_status::incomplete:
      if (more) {
        carry_.assign(p.bytes().substr(at));
      } else {
        p.end = piece_end::cut;
        p.cut_head_whole = r.head_whole;
      }
      break;
    case fido::scan_status::end:
      p.end = piece_end::end_mark;
      break;
    case fido::scan_status::wrong_type:
      p.end = piece_end::wrong_type;
      break;
    case fido::scan_status::damaged:
    case fido::scan_status::message:  // not reached: take_messages goes on past each
      p.end = piece_end::damaged;
      break;
  }
  // What follows the end mark (or damage) is not read.
  if (p.end != piece_end::more && more) end_packet();
  return packet_ < paths_.size();
}

void packet_feed::start_packet(packet_piece& p) {
  file_.reset(files::open_read(paths_[packet_]));
  if (!file_) {
    p.open_error = errno != 0 ? errno : ENOENT;
    ++packet_;
    return;
  }
  // Large reads straight into the pieces, no copy through a buffer.
  std::setvbuf(file_.get(), nullptr, _IONBF, 0);
  read_on(p, header_size_);
}

bool packet_feed::read_on(packet_piece& p, std::size_t wanted) {
  if (p.room.size() < p.length + wanted) p.room.resize(p.length + wanted);
  errno = 0;
  const std::size_t got = std::fread(p.room.data() + p.length, 1, wanted, file_.get());
  p.length += got;
  if (got == wanted) return true;
  if (std::ferror(file_.get())) p.read_error = errno != 0 ? errno : EIO;
  end_packet();
  return false;
}

void packet_feed::end_packet() {
  file_.reset();
  ++packet_;
}

fido::scan_result packet_feed::take_messages(packet_piece& p, std::size_t& at) {
  const std::string_view bytes = p.bytes();
  for (;;) {
    fido::message_view m;
    const fido::scan_result r = fido::scan_message(bytes.substr(at), m);
    if (r.status != fido::scan_status::message) return r;
    message_batch::message& out = p.messages.emplace_back();
    out.packed = m;
    out.number = ++numbered_;
    if (const std::string_view tag = echo_tag(m.text, tag_scratch_); !tag.empty()) {
      bool made = false;
      out.area = areas_.area_of(tag, made);
      if (made) p.areas_made.push_back({p.messages.size() - 1, out.area, areas_.tag(out.area)});
      if (out.area == 0) p.unplaced.push_back(p.messages.size() - 1);
    }
    at += r.size;
  }
}

}  // namespace dov::pkt2kyr
