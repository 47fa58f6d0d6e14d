#include "pkt2kyr/packet_feed.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/files.h"

namespace dov::pkt2kyr {

packet_feed::packet_feed(std::vector<std::string> paths, std::size_t header_size, std::size_t piece_size)
    : paths_(std::move(paths)), header_size_(header_size), piece_size_(piece_size) {
  helper_ = platform::quiet_thread::start([this] { work(); });
}

packet_feed::~packet_feed() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  helper_.reset();  // joined
  if (file_) std::fclose(file_);
}

packet_piece& packet_feed::next() {
  if (!helper_) {
    packet_piece& p = pieces_[0];
    fill_or_fail(0);
    if (p.failure) std::rethrow_exception(std::exchange(p.failure, nullptr));
    return p;
  }
  std::unique_lock lock(mutex_);
  if (holding_) {
    ready_[(taken_ - 1) % ring_size] = false;
    changed_.notify_all();
  }
  packet_piece& p = pieces_[taken_ % ring_size];
  changed_.wait(lock, [&] { return ready_[taken_ % ring_size]; });
  ++taken_;
  holding_ = true;
  if (p.failure) std::rethrow_exception(std::exchange(p.failure, nullptr));
  return p;
}

void packet_feed::work() {
  for (std::size_t n = 0; packet_ < paths_.size(); ++n) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !ready_[n % ring_size]; });
      if (stopping_) return;
    }
    // The piece is the helper's alone until it is marked ready.
    const bool filled = fill_or_fail(n % ring_size);
    {
      std::lock_guard lock(mutex_);
      ready_[n % ring_size] = true;
    }
    changed_.notify_all();
    if (!filled) return;
  }
}

bool packet_feed::fill_or_fail(std::size_t n) {
  try {
    fill(n);
    return true;
  } catch (const std::bad_alloc&) {
    pieces_[n].failure = std::current_exception();
    return false;
  }
}

void packet_feed::fill(std::size_t n) {
  packet_piece& p = pieces_[n];
  p.length = 0;
  p.last = false;
  p.open_error = p.read_error = 0;
  p.header = at_header_;
  if (packet_ >= paths_.size()) {
    p.last = true;
    return;
  }
  if (at_header_) {
    file_ = files::open_read(paths_[packet_]);
    if (!file_) {
      p.open_error = errno != 0 ? errno : ENOENT;
      p.last = true;
      ++packet_;
      return;
    }
    // Large reads straight into the pieces, no copy through a buffer.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    at_header_ = false;
    read_on(p, header_size_);
    return;
  }
  read_on(p, piece_size_);
}

void packet_feed::read_on(packet_piece& p, std::size_t wanted) {
  if (p.room.size() < packet_piece::headroom + wanted) p.room.resize(packet_piece::headroom + wanted);
  errno = 0;
  p.length = std::fread(p.room.data() + packet_piece::headroom, 1, wanted, file_);
  if (p.length == wanted) return;
  // The packet ends here.
  if (std::ferror(file_)) p.read_error = errno != 0 ? errno : EIO;
  p.last = true;
  std::fclose(file_);
  file_ = nullptr;
  at_header_ = true;
  ++packet_;
}

}  // namespace dov::pkt2kyr
