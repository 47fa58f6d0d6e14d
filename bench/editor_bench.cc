// The editor's text engine: typing, cursor movement and word wrap on
// texts near the 65,500-byte limit.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "editor/recording_library.h"
#include "editor/text_engine.h"

namespace {

using namespace dov::kwil;

constexpr text_offset limit = 65500;

using dov::bench::prose;

void open_state(edit_state& s, library& lib, const std::string& text) {
  load_work_buffer(s, lib.allocate(limit), limit, text, 20);
  rewrap(s);
  text_top(s);
}

benchmark::Counter per_operation(double operations) {
  return benchmark::Counter(operations,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// An import: 65,000 characters typed one by one at the end of the text.
void bm_type_65000_at_end(benchmark::State& state) {
  recording_library lib;
  const std::string text = prose(65000, 700);
  for (auto _ : state) {
    state.PauseTiming();
    edit_state s;
    open_state(s, lib, "");
    state.ResumeTiming();
    for (char c : text) insert_char(s, static_cast<std::uint8_t>(c));
    benchmark::DoNotOptimize(s.row);
  }
  state.counters["per_char"] = per_operation(65000);
}
BENCHMARK(bm_type_65000_at_end)->Unit(benchmark::kMillisecond);

// 1,000 characters typed at the start of a 60,000-character paragraph.
void bm_type_1000_at_paragraph_start(benchmark::State& state) {
  recording_library lib;
  const std::string paragraph = prose(60000, 0);
  const std::string typed = prose(1000, 0);
  for (auto _ : state) {
    state.PauseTiming();
    edit_state s;
    open_state(s, lib, paragraph);
    state.ResumeTiming();
    for (char c : typed) insert_char(s, static_cast<std::uint8_t>(c));
    benchmark::DoNotOptimize(s.row);
  }
  state.counters["per_char"] = per_operation(1000);
}
BENCHMARK(bm_type_1000_at_paragraph_start)->Unit(benchmark::kMillisecond);

// From the top to the bottom of a 65,000-character text, one display line
// at a time.
void bm_line_down_through_65000(benchmark::State& state) {
  recording_library lib;
  const std::string text = prose(65000, 400);
  long lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    edit_state s;
    open_state(s, lib, text);
    state.ResumeTiming();
    lines = 0;
    while (line_down(s) == engine_result::done) ++lines;
    benchmark::DoNotOptimize(s.row);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["per_line"] = per_operation(static_cast<double>(lines));
}
BENCHMARK(bm_line_down_through_65000)->Unit(benchmark::kMicrosecond);

// The re-wrap of one 65,000-character paragraph, as the window does at entry.
void bm_rewrap_65000_paragraph(benchmark::State& state) {
  recording_library lib;
  const std::string text = prose(65000, 0);
  for (auto _ : state) {
    state.PauseTiming();
    edit_state s;
    load_work_buffer(s, lib.allocate(limit), limit, text, 20);
    state.ResumeTiming();
    rewrap(s);
    benchmark::DoNotOptimize(s.row);
  }
  state.counters["per_char"] = per_operation(65000);
}
BENCHMARK(bm_rewrap_65000_paragraph)->Unit(benchmark::kMicrosecond);

}  // namespace
