// The built kwil as a whole process, headless (no terminal, no video
// file, DOV_TICK_MS=0), driven by key scripts:
// - 10,000 scripted keys typed into a 25-row window, then saved: keys per
//   second of the whole run;
// - start-up and end alone, the cost every run carries;
// - the import of a file of 15,000, 30,000 and 60,000 characters, then
//   saved: the time of the whole run, which should grow in step with the
//   size
//   beyond the start-up and end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

namespace fs = std::filesystem;

using dov::bench::child_run;

// Runs kwil on REPLY.TXT in `dir` with the key script keys.txt.
child_run run_kwil(const fs::path& dir) {
  ::setenv("DOV_KEYS", (dir / "keys.txt").c_str(), 1);
  ::setenv("DOV_TICK_MS", "0", 1);
  ::setenv("DOV_ROWS", "25", 1);
  ::unsetenv("DOV_VIDEO");
  return dov::bench::run_child({std::string(DOV_BIN_DIR) + "/kwil", "REPLY.TXT"}, dir.string());
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Prose with a line end after about every 300 characters, in the
// editor's form or on disk.
std::string prose(std::size_t length, const char* line_end) {
  std::string out;
  for (char c : dov::bench::prose(length, 300)) {
    if (c == '\n') out += line_end;
    else out += c;
  }
  out.resize(length);
  return out;
}

fs::path scratch(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void timed_runs(benchmark::State& state, const fs::path& dir, const std::string& reply) {
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    write_file(dir / "REPLY.TXT", reply);
    const child_run r = run_kwil(dir);
    if (r.status != 0) {
      state.SkipWithError("kwil did not end normally");
      break;
    }
    state.SetIterationTime(r.seconds);
    total += r.seconds;
    ++runs;
  }
  if (runs > 0) state.counters["run_ms"] = 1000 * total / runs;
}

// 10,000 keys: typed words with an Enter after about every 300
// characters and a cursor move now and then, then Esc and Y.
void BM_TypeTenThousandKeys(benchmark::State& state) {
  const fs::path dir = scratch("kwil-bench-typing");
  constexpr int keys = 10000;
  const std::string text = prose(keys, "\n");
  std::string script;
  for (int i = 0; i < keys - 2; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c == '\n') script += "\nEnter\n";
    else if (i % 97 == 96) script += i % 2 ? "\nLeft\n" : "\nRight\n";
    else script += std::string("\"") + c + "\" ";
  }
  script += "\nEsc \"Y\"\n";
  write_file(dir / "keys.txt", script);
  timed_runs(state, dir, "");
  if (state.counters.count("run_ms"))
    state.counters["keys_per_second"] = keys / (state.counters["run_ms"] / 1000.0);
  fs::remove_all(dir);
}
BENCHMARK(BM_TypeTenThousandKeys)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Start-up and end with nothing edited: the part of every run above
// that is not the editing.
void BM_StartAndEnd(benchmark::State& state) {
  const fs::path dir = scratch("kwil-bench-empty");
  write_file(dir / "keys.txt", "Esc\n");
  timed_runs(state, dir, "");
  fs::remove_all(dir);
}
BENCHMARK(BM_StartAndEnd)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ImportAndSave(benchmark::State& state) {
  const fs::path dir = scratch("kwil-bench-import");
  const auto length = static_cast<std::size_t>(state.range(0));
  write_file(dir / "IN.TXT", prose(length, "\r\n"));
  write_file(dir / "keys.txt", "Alt-F4 \"IN.TXT\" Enter Esc \"Y\"\n");
  timed_runs(state, dir, "");
  state.SetBytesProcessed(static_cast<std::int64_t>(length) * state.iterations());
  fs::remove_all(dir);
}
BENCHMARK(BM_ImportAndSave)->Arg(15000)->Arg(30000)->Arg(60000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
