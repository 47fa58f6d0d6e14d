// The DOV_VIDEO file: a saved screen.
//
//   offset 0   8 bytes  "DOVVIDEO"
//          8   1 byte   rows
//          9   1 byte   columns (80)
//         10   1 byte   cursor row
//         11   1 byte   cursor column
//         12   1 byte   cursor visible (0 or 1)
//         13   3 bytes  zero
//         16   rows * columns * 2 bytes: character, attribute, row-major
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace dov {

constexpr char video_magic[8] = {'D', 'O', 'V', 'V', 'I', 'D', 'E', 'O'};
constexpr std::size_t video_header_size = 16;

struct video_image {
  int rows = 25;
  int columns = screen::columns;
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  std::vector<screen::cell> cells;  // rows * columns

  const screen::cell& at(int row, int col) const { return cells[static_cast<std::size_t>(row * columns + col)]; }
  // The characters of one row as text (no attributes).
  std::string row_text(int row) const;
};

std::vector<std::uint8_t> encode_video(const video_image& image);
// Empty when the bytes are not a whole video file.
std::optional<video_image> decode_video(const std::vector<std::uint8_t>& bytes);
std::optional<video_image> read_video_file(const std::string& path);
bool write_video_file(const std::string& path, const video_image& image);

}  // namespace dov
