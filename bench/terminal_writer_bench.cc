// Cost of showing video memory: a full paint of a busy screen, the diff
// after one line changed (what a progress display sends), and a put()
// into video memory with its cheap clock check.
#include <benchmark/benchmark.h>

#include "platform/screen.h"
#include "platform/terminal_writer.h"
#include "platform/video_file.h"

namespace {

dov::video_image busy_screen(int rows) {
  dov::video_image image;
  image.rows = rows;
  image.cells.resize(static_cast<std::size_t>(rows * 80));
  for (std::size_t i = 0; i < image.cells.size(); ++i)
    image.cells[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 7)};
  return image;
}

void full_paint(benchmark::State& state) {
  const dov::video_image image = busy_screen(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = dov::terminal::render(nullptr, image, image.rows, 80);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(full_paint)->Arg(25)->Arg(66);

void one_line_diff(benchmark::State& state) {
  const dov::video_image before = busy_screen(25);
  dov::video_image after = before;
  for (int c = 10; c < 70; ++c) after.cells[static_cast<std::size_t>(12 * 80 + c)] = {'#', 0x1E};
  for (auto _ : state) {
    const std::string out = dov::terminal::render(&before, after, 25, 80);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(one_line_diff);

void put_cell(benchmark::State& state) {
  dov::screen::init();  // no terminal, no DOV_VIDEO under the benchmark runner
  int i = 0;
  for (auto _ : state) {
    dov::screen::put(i % 25, i % 80, 'x', 0x07);
    ++i;
  }
}
BENCHMARK(put_cell);

}  // namespace
