/*
 * Turns a saved screen into bytes and back, and moves those bytes to and from disk. The layout is
 * a 16-byte header followed by a character byte and an attribute byte for each cell. Reading
 * collects the bytes under a size limit and leaves the judgement of their content to decode_video.
 * Writing encodes first, then picks its route by what the path names at that moment: a special
 * file is opened in place, otherwise the bytes go through a temporary name and a rename.
 */
#include "platform/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace dov {

std::string video_image::row_text(int row) const {
  std::string text;
  for (int c = 0; c < columns; ++c) text.push_back(static_cast<char>(at(row, c).ch));
  return text;
}

// Each header number is cut to one byte, so rows and columns must lie in 1 to 255 and cells must
// hold rows * columns entries for decode_video to accept the result.
std::vector<std::uint8_t> encode_video(const video_image& image) {
  std::vector<std::uint8_t> out(video_magic, video_magic + sizeof video_magic);
  out.push_back(static_cast<std::uint8_t>(image.rows));
  out.push_back(static_cast<std::uint8_t>(image.columns));
  out.push_back(static_cast<std::uint8_t>(image.cursor_row));
  out.push_back(static_cast<std::uint8_t>(image.cursor_col));
  out.push_back(image.cursor_visible ? 1 : 0);
  // Fills offsets 13 to 15, so the cells start at video_header_size: 8 + 5 + 3 = 16.
  out.insert(out.end(), 3, 0);
  for (const screen::cell& c : image.cells) {
    out.push_back(c.ch);
    out.push_back(c.attr);
  }
  return out;
}

std::optional<video_image> decode_video(const std::vector<std::uint8_t>& bytes) {
  // The size is tested first, which keeps the comparison and the header reads below inside the
  // vector.
  if (bytes.size() < video_header_size || std::memcmp(bytes.data(), video_magic, sizeof video_magic) != 0)
    return std::nullopt;
  video_image image;
  image.rows = bytes[8];
  image.columns = bytes[9];
  image.cursor_row = bytes[10];
  image.cursor_col = bytes[11];
  image.cursor_visible = bytes[12] != 0;
  if (image.rows < 1 || image.columns < 1) return std::nullopt;
  const std::size_t cells = static_cast<std::size_t>(image.rows) * static_cast<std::size_t>(image.columns);
  // The size must match exactly: 25 rows of 80 columns need 16 + 4000 = 4016 bytes.
  if (bytes.size() != video_header_size + cells * 2) return std::nullopt;
  image.cells.resize(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    image.cells[i].ch = bytes[video_header_size + 2 * i];
    image.cells[i].attr = bytes[video_header_size + 2 * i + 1];
  }
  return image;
}

std::optional<video_image> read_video_file(const std::string& path) {
  // O_NONBLOCK lets the open of a pipe return without waiting for a writer. The kind of file is
  // then checked on the descriptor, so the check and the reads concern the same file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Only a regular file holds a saved screen: a device or pipe there is
  // an output (DOV_VIDEO=/dev/null), and /dev/zero would never end.
  struct stat st{};
  // A header byte holds at most 255, which makes the limit 16 + 130050 = 130066 bytes.
  constexpr std::size_t largest = video_header_size + 255 * 255 * 2;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > largest) {
    ::close(fd);
    return std::nullopt;
  }
  // The extra byte exposes a file that grew after fstat: no header can ask for 130067 bytes, so
  // decode_video refuses it.
  std::vector<std::uint8_t> bytes(largest + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return decode_video(bytes);
}

bool write_video_file(const std::string& path, const video_image& image) {
  const std::vector<std::uint8_t> encoded = encode_video(image);
  const std::string_view bytes(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return false;
    // A device, pipe or socket (or a link to one) is written in place and
    // stays what it is; a pipe nobody reads is not waited for.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = files::write_all(fd, bytes);
    return ::close(fd) == 0 && ok;
  }
  // Written to a temporary name and renamed, so a reader never sees half a screen.
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = files::write_all(fd, bytes);
  // The close comes first so that the descriptor is released even after a failed write. The rename
  // is reached only when both succeeded, so until then the old file stays untouched.
  if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace dov
