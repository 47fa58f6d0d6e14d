#include "editor/library.h"

#include <algorithm>
#include <new>

namespace dov::kwil {

block library::allocate(std::size_t n) {
  return block(new (std::nothrow) std::uint8_t[n]());
}

window_place place_window(int rows, int reserved, int top, int left, int height, int width,
                          std::string_view title) {
  constexpr int screen_columns = 80;
  const bool titled = !title.empty();
  if (titled) width = std::max(width, static_cast<int>(std::min<std::size_t>(title.size(), 200)) + 2);
  const int frame_height = height + 2 + (titled ? 2 : 0);
  const int frame_width = width + 2;
  if (height <= 0 || width <= 0 || frame_height > rows || frame_width > screen_columns) return {};
  // Between the title box and the help line when it fits there.
  int highest = std::min(reserved, rows - frame_height);
  int lowest = rows - 1 - frame_height;
  if (lowest < highest) lowest = rows - frame_height;
  if (top < 0) top = highest + (lowest - highest) / 2;
  top = std::clamp(top, highest, std::max(highest, lowest));
  if (left < 0) left = (screen_columns - frame_width) / 2;
  left = std::clamp(left, 0, screen_columns - frame_width);
  return window_place{top + 1 + (titled ? 2 : 0), left + 1, height, width};
}

}  // namespace dov::kwil
