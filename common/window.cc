// Placeholder: the window layer lands with the common work.
#include "common/window.h"

#include "platform/screen.h"

namespace dov::win {

bool open(int, int, int, int, border_style, std::uint8_t, std::uint8_t) { return true; }
void close() {}
void release() {}
int depth() { return 0; }
int rows() { return 0; }
int columns() { return 0; }
void clear() {}
void recolour(std::uint8_t, std::uint8_t) {}
void title(std::string_view) {}
void put_text(int, int, std::string_view, std::uint8_t) {}
void put_char(int, int, std::uint8_t, std::uint8_t) {}
void centre(int, std::string_view, std::uint8_t) {}
void set_cursor(int, int) {}
int cursor_row() { return 0; }
int cursor_col() { return 0; }
void write(std::string_view, std::uint8_t) {}
void write_char(std::uint8_t, std::uint8_t) {}
void scroll_up() {}
void blank_screen(std::uint8_t attr) {
  for (int r = 0; r < screen::rows(); ++r)
    for (int c = 0; c < screen::columns; ++c) screen::put(r, c, ' ', attr);
  screen::set_cursor(0, 0);
}
void put_text_at(int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    screen::put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attr);
}
void hide_cursor() { screen::show_cursor(false); }
void show_cursor() { screen::show_cursor(true); }

}  // namespace dov::win
