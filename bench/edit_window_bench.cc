// The editing window on the screen library, in this process: the time
// from a key to its redraw and the bytes the terminal writer sends for
// it, for a character typed in mid-paragraph, for a cursor move inside
// the window, and for a whole repaint of a 66-row window (text top and
// text bottom in turn on a long text).
//
// Each key is handed over when the editor waits with nothing typed
// ahead, so every key is drawn; the bytes are the diff between the
// screens before and after it, as the terminal writer renders it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "editor/edit_window.h"
#include "editor/screen_library.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal_writer.h"
#include "platform/video_file.h"

namespace {

using namespace dov::kwil;
namespace kb = dov::keyboard;

struct keys_done {};

dov::video_image snapshot() {
  dov::video_image image;
  image.rows = dov::screen::rows();
  image.cursor_row = dov::screen::cursor_row();
  image.cursor_col = dov::screen::cursor_col();
  image.cursor_visible = dov::screen::cursor_visible();
  image.cells.reserve(static_cast<std::size_t>(image.rows * dov::screen::columns));
  for (int r = 0; r < image.rows; ++r)
    for (int c = 0; c < dov::screen::columns; ++c) image.cells.push_back(dov::screen::get(r, c));
  return image;
}

// Paragraphs of about `length` characters.
std::string prose(std::size_t paragraphs, std::size_t length) {
  return dov::bench::prose(paragraphs * length, length);
}

// One editing run: `setup` keys first (not measured), then `measured`
// keys, each followed by a render of what changed. Gives the bytes sent
// for the measured keys.
struct window_run {
  int rows = 25;
  std::string text;
  std::vector<int> setup;
  std::vector<int> measured;

  std::size_t run() {
    dov::screen::reset(rows);
    screen_library lib;
    settings set;
    text_buffer buffer = make_text_buffer(lib, set.text_limit);
    std::memcpy(buffer.bytes.get(), text.data(), text.size());
    std::deque<int> keys(setup.begin(), setup.end());
    keys.insert(keys.end(), measured.begin(), measured.end());
    const std::size_t first_measured = setup.size();
    std::size_t handed = 0;
    std::size_t bytes = 0;
    dov::video_image before;
    lib.set_key_source({[&] {
                          // The editor waits: what it drew for the last key is complete.
                          if (handed > first_measured) {
                            dov::video_image now = snapshot();
                            bytes += dov::terminal::render(&before, now, rows, 80).size();
                            before = std::move(now);
                          } else if (handed == first_measured) {
                            before = snapshot();
                          }
                          if (keys.empty()) throw keys_done{};
                          ++handed;
                          const int k = keys.front();
                          keys.pop_front();
                          return kb::event{kb::event_kind::key, k};
                        },
                        [] { return false; }});
    const int centre = (rows - lib.reserved_rows()) / 2;
    try {
      editing_context ctx;
      edit_text(lib, set, ctx, centre - 1, 0, rows - lib.reserved_rows() - 3, 78, "", buffer,
                set.text_limit, nullptr, "BENCH.TXT");
    } catch (const keys_done&) {
    }
    return bytes;
  }
};

void measure(benchmark::State& state, window_run& w) {
  std::size_t bytes = 0;
  std::size_t keys = 0;
  for (auto _ : state) {
    bytes += w.run();
    keys += w.measured.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(keys));
  state.counters["bytes_per_key"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(keys ? keys : 1));
}

// Down into the second paragraph, 30 columns in: the cursor mid-paragraph.
std::vector<int> into_paragraph() {
  std::vector<int> k{kb::key_down, kb::key_down};
  k.insert(k.end(), 30, kb::key_right);
  return k;
}

void typed_character_mid_paragraph(benchmark::State& state) {
  window_run w;
  w.text = prose(4, 300);
  w.setup = into_paragraph();
  w.measured.assign(100, 'x');
  measure(state, w);
}
BENCHMARK(typed_character_mid_paragraph)->Unit(benchmark::kMicrosecond);

void cursor_move_in_window(benchmark::State& state) {
  window_run w;
  w.text = prose(4, 300);
  w.setup = into_paragraph();
  for (int i = 0; i < 50; ++i) {
    w.measured.push_back(kb::key_right);
    w.measured.push_back(kb::key_left);
  }
  measure(state, w);
}
BENCHMARK(cursor_move_in_window)->Unit(benchmark::kMicrosecond);

void full_repaint_66_rows(benchmark::State& state) {
  window_run w;
  w.rows = 66;
  w.text = prose(60, 300);  // about 240 display lines: top and bottom differ everywhere
  for (int i = 0; i < 20; ++i) {
    w.measured.push_back(kb::key_ctrl_end);
    w.measured.push_back(kb::key_ctrl_home);
  }
  measure(state, w);
}
BENCHMARK(full_repaint_66_rows)->Unit(benchmark::kMicrosecond);

}  // namespace
