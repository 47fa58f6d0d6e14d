// The reader on a large mailbag: the 65,535 messages of the large packet
// converted by the built qwk2kyr (about 58 MB of mailbag), then
// - start to area list drawn: the built kyr, whole process, with a key
//   script that ends once the area list is drawn (its exit at the first
//   wait for a key, after the screen is flushed to DOV_VIDEO);
// - opening a letter: reading and splitting one letter of the mailbag
//   (in process, random letters);
// - a full-text search through every letter for a text none holds (in
//   process);
// - the peak memory of the built kyr opening the largest area's letter
//   list, then searching every area (through peak_rss).
// Targets: 100 ms, 1 ms, 1 s, 32 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "kyr/mailbag.h"
#include "tests/support/large_packet.h"

namespace {

namespace fs = std::filesystem;

// The mailbag, made once for every benchmark of the run.
const fs::path& mail_dir() {
  static const fs::path dir = [] {
    const fs::path root = fs::temp_directory_path() / ("kyr-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "mail");
    dov::test::write_large_messages((root / "mail" / "MESSAGES.DAT").string());
    dov::test::write_large_control((root / "mail" / "CONTROL.DAT").string());
    ::setenv("DOV_TICK_MS", "0", 1);
    const dov::bench::child_run r = dov::bench::run_child(
        {std::string(DOV_BIN_DIR) + "/qwk2kyr", "MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"},
        (root / "mail").string());
    if (r.status != 0) std::fprintf(stderr, "qwk2kyr failed: %d\n", r.status);
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("kyr-bench-" + std::to_string(::getpid()))); });
    return root / "mail";
  }();
  return dir;
}

void write_keys(const fs::path& path, const std::string& keys) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f) {
    std::fputs(keys.c_str(), f);
    std::fclose(f);
  }
}

constexpr int keys_ran_out = 124;

void BM_StartToAreaList(benchmark::State& state) {
  const fs::path dir = mail_dir();
  write_keys(dir / "no-keys", "");
  ::setenv("DOV_KEYS", (dir / "no-keys").c_str(), 1);
  ::setenv("DOV_VIDEO", (dir / "screen.vid").c_str(), 1);
  const std::vector<std::string> args = {std::string(DOV_BIN_DIR) + "/kyr"};
  dov::bench::run_child(args, dir.string());  // loads the program and the files
  for (auto _ : state) {
    const dov::bench::child_run r = dov::bench::run_child(args, dir.string());
    if (r.status != keys_ran_out) {
      state.SkipWithError("kyr did not reach the area list");
      break;
    }
    state.SetIterationTime(r.seconds);
  }
  state.counters["mailbag_MB"] = static_cast<double>(fs::file_size(dir / "BAT1MAIL.KYR")) / 1e6;
  ::unsetenv("DOV_KEYS");
  ::unsetenv("DOV_VIDEO");
}
BENCHMARK(BM_StartToAreaList)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The open mailbag, the current directory the mail directory.
dov::kyr::mailbag& open_bag() {
  static dov::kyr::mailbag bag;
  static bool opened = false;
  if (!opened) {
    fs::current_path(mail_dir());
    std::string problem;
    opened = bag.open('1', problem);
  }
  return bag;
}

void BM_OpenLetter(benchmark::State& state) {
  dov::kyr::mailbag& bag = open_bag();
  if (bag.size() == 0) {
    state.SkipWithError("no mailbag");
    return;
  }
  unsigned seed = 1;
  std::size_t lines = 0;
  for (auto _ : state) {
    seed = seed * 1103515245u + 12345u;
    const dov::formats::entry_text t = bag.text((seed >> 8) % bag.size());
    lines += t.body.size();
    benchmark::DoNotOptimize(t);
  }
  state.counters["lines_per_letter"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenLetter)->Unit(benchmark::kMicrosecond);

void BM_SearchEveryLetter(benchmark::State& state) {
  dov::kyr::mailbag& bag = open_bag();
  std::vector<std::size_t> all(bag.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const dov::formats::text_finder finder("no letter holds this");
  for (auto _ : state) {
    if (dov::kyr::find_in_letters(bag, all, 0, finder) != -1) state.SkipWithError("found what is not there");
  }
  state.counters["letters"] = static_cast<double>(all.size());
}
BENCHMARK(BM_SearchEveryLetter)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PeakMemory(benchmark::State& state) {
  const fs::path dir = mail_dir();
  // The first area with letters, its list, back, then a search through
  // every area; the notice that finds nothing is the last screen.
  write_keys(dir / "keys", "Enter End Esc \"/\" \"no letter holds this\" Enter\n");
  ::setenv("DOV_KEYS", (dir / "keys").c_str(), 1);
  ::setenv("DOV_VIDEO", (dir / "screen.vid").c_str(), 1);
  long peak_kb = 0;
  for (auto _ : state) {
    const fs::path report = dir.parent_path() / "peak.txt";
    const dov::bench::child_run r =
        dov::bench::run_child({PEAK_RSS_PROGRAM, std::string(DOV_BIN_DIR) + "/kyr"}, dir.string(), report.c_str());
    // The reader's "key script exhausted" comes first, peak_rss's figure last.
    std::FILE* f = std::fopen(report.c_str(), "r");
    char line[128];
    bool read = false;
    while (f && std::fgets(line, sizeof line, f)) read = std::sscanf(line, "%ld", &peak_kb) == 1;
    if (r.status != keys_ran_out || !read)
      state.SkipWithError(("kyr ended with status " + std::to_string(r.status)).c_str());
    if (f) std::fclose(f);
    state.SetIterationTime(r.seconds);
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024;
  ::unsetenv("DOV_KEYS");
  ::unsetenv("DOV_VIDEO");
}
BENCHMARK(BM_PeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
