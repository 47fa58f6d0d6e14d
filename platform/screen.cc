// Video memory only for now; terminal output and handoff come next.
#include "platform/screen.h"

#include <cstdlib>
#include <string>

#include "platform/video_file.h"

namespace dov::screen {
namespace {

struct state {
  video_image image;
  bool started = false;
  bool finished = false;
  std::string video_path;
};

state& the() {
  static state s;
  return s;
}

int rows_from_environment() {
  if (const char* v = std::getenv("DOV_ROWS")) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && n >= min_rows && n <= max_rows) return static_cast<int>(n);
  }
  return min_rows;
}

void save_video() {
  state& s = the();
  if (!s.video_path.empty()) write_video_file(s.video_path, s.image);
}

}  // namespace

void init() {
  state& s = the();
  if (s.started) return;
  s.started = true;
  s.image.rows = rows_from_environment();
  s.image.columns = columns;
  s.image.cells.assign(static_cast<std::size_t>(s.image.rows * columns), cell{});
  s.image.cursor_row = 0;
  s.image.cursor_col = 0;
  s.image.cursor_visible = true;
  if (const char* v = std::getenv("DOV_VIDEO")) {
    s.video_path = v;
    if (auto loaded = read_video_file(s.video_path)) {
      // Keep our row count; copy what overlaps.
      for (int r = 0; r < s.image.rows && r < loaded->rows; ++r)
        for (int c = 0; c < columns && c < loaded->columns; ++c)
          s.image.cells[static_cast<std::size_t>(r * columns + c)] = loaded->at(r, c);
      s.image.cursor_row = loaded->cursor_row < s.image.rows ? loaded->cursor_row : 0;
      s.image.cursor_col = loaded->cursor_col < columns ? loaded->cursor_col : 0;
      s.image.cursor_visible = loaded->cursor_visible;
    }
  }
  std::atexit(finish);
}

int rows() { return the().image.rows; }

cell get(int row, int col) {
  const state& s = the();
  if (row < 0 || row >= s.image.rows || col < 0 || col >= columns) return cell{};
  return s.image.at(row, col);
}

void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  state& s = the();
  if (row < 0 || row >= s.image.rows || col < 0 || col >= columns) return;
  s.image.cells[static_cast<std::size_t>(row * columns + col)] = cell{ch, attr};
}

void set_cursor(int row, int col) {
  state& s = the();
  s.image.cursor_row = row;
  s.image.cursor_col = col;
}
int cursor_row() { return the().image.cursor_row; }
int cursor_col() { return the().image.cursor_col; }
void show_cursor(bool visible) { the().image.cursor_visible = visible; }
bool cursor_visible() { return the().image.cursor_visible; }

void flush() { save_video(); }

void finish() {
  state& s = the();
  if (!s.started || s.finished) return;
  s.finished = true;
  save_video();
}

void before_exec() { save_video(); }
void resume() {}

}  // namespace dov::screen
