#include "platform/video_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace dov {

std::string video_image::row_text(int row) const {
  std::string text;
  for (int c = 0; c < columns; ++c) text.push_back(static_cast<char>(at(row, c).ch));
  return text;
}

std::vector<std::uint8_t> encode_video(const video_image& image) {
  std::vector<std::uint8_t> out(video_magic, video_magic + sizeof video_magic);
  out.push_back(static_cast<std::uint8_t>(image.rows));
  out.push_back(static_cast<std::uint8_t>(image.columns));
  out.push_back(static_cast<std::uint8_t>(image.cursor_row));
  out.push_back(static_cast<std::uint8_t>(image.cursor_col));
  out.push_back(image.cursor_visible ? 1 : 0);
  out.insert(out.end(), 3, 0);
  for (const screen::cell& c : image.cells) {
    out.push_back(c.ch);
    out.push_back(c.attr);
  }
  return out;
}

std::optional<video_image> decode_video(const std::vector<std::uint8_t>& bytes) {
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
  if (bytes.size() != video_header_size + cells * 2) return std::nullopt;
  image.cells.resize(cells);
  for (std::size_t i = 0; i < cells; ++i) {
    image.cells[i].ch = bytes[video_header_size + 2 * i];
    image.cells[i].attr = bytes[video_header_size + 2 * i + 1];
  }
  return image;
}

std::optional<video_image> read_video_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_video(bytes);
}

bool write_video_file(const std::string& path, const video_image& image) {
  // Written to a temporary name and renamed, so a reader never sees half a screen.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::vector<std::uint8_t> bytes = encode_video(image);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace dov
