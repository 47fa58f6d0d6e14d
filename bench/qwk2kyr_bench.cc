// The whole conversion of a large packet: 65,535 messages of mixed length,
// about 45 MB of MESSAGES.DAT, converted by the built qwk2kyr, beside the
// time `cp` takes to copy the same MESSAGES.DAT. Reports the peak resident
// memory of the conversion. Targets: within 3 x the copy, under 8 MB.
//
// The conversion flushes its mailbag to the disk before it deletes the
// packet. What that costs is the conversion's time less the time of the
// same conversion with its flushes made no-ops (a preloaded library),
// reported beside `cp` of MESSAGES.DAT followed by `sync` of the copy.
//
// Both run as a script runs them: no terminal (standard input, output and
// error on /dev/null), both files in the page cache, after one untimed
// round that loads the programs. The conversion runs without DOV_VIDEO
// (nothing shown anywhere) and, reported apart, with DOV_VIDEO naming a
// file that keeps the screen. The peak memory is measured in the untimed
// round through peak_rss, which starts the conversion from a small
// process: started from this one, the figure could not be smaller than
// the benchmark's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/large_packet.h"

namespace {

namespace fs = std::filesystem;

using dov::bench::child_run;

child_run run(const std::vector<std::string>& args, const fs::path& cwd, const char* error_file = "/dev/null") {
  return dov::bench::run_child(args, cwd.string(), error_file);
}

struct round_result {
  child_run copy, sync, convert, convert_no_flush;
  bool ok() const { return copy.status == 0 && sync.status == 0 && convert.status == 0 && convert_no_flush.status == 0; }
};

// One round in a fresh directory: the copy of MESSAGES.DAT into it, then
// the conversion of that copy; through peak_rss when `peak_kb` is given,
// which receives the conversion's peak memory.
round_result one_round(const fs::path& root, const std::string& program, bool with_video, long* peak_kb = nullptr) {
  const fs::path dir = root / "run";
  fs::remove_all(dir);
  fs::create_directories(dir);
  round_result r;
  r.copy = run({"cp", (root / "template" / "MESSAGES.DAT").string(), (dir / "MESSAGES.DAT").string()}, dir);
  r.sync = run({"sync", (dir / "MESSAGES.DAT").string()}, dir);
  dov::test::write_large_control((dir / "CONTROL.DAT").string());
  if (with_video)
    ::setenv("DOV_VIDEO", (dir / "SCREEN.VID").c_str(), 1);
  else
    ::unsetenv("DOV_VIDEO");
  std::vector<std::string> args = {program, "MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"};
  if (peak_kb == nullptr) {
    r.convert = run(args, dir);
    // Again, its flushes no-ops, on a fresh copy of the packet.
    fs::remove_all(dir / "bag");
    fs::create_directories(dir / "bag");
    fs::copy_file(root / "template" / "MESSAGES.DAT", dir / "bag" / "MESSAGES.DAT");
    dov::test::write_large_control((dir / "bag" / "CONTROL.DAT").string());
    ::setenv("LD_PRELOAD", NO_FLUSH_LIBRARY, 1);
    r.convert_no_flush = run(args, dir / "bag");
    ::unsetenv("LD_PRELOAD");
  } else {
    r.sync.status = r.convert_no_flush.status = 0;
    const fs::path report = root / "peak_rss.txt";
    args.insert(args.begin(), PEAK_RSS_PROGRAM);
    r.convert = run(args, dir, report.c_str());
    std::FILE* f = std::fopen(report.c_str(), "r");
    if (f == nullptr || std::fscanf(f, "%ld", peak_kb) != 1) r.convert.status = -1;
    if (f) std::fclose(f);
  }
  ::unsetenv("DOV_VIDEO");
  return r;
}

void convert_large_packet(benchmark::State& state, bool with_video) {
  const fs::path root = fs::temp_directory_path() / ("qwk2kyr-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "template");
  const std::uintmax_t size = dov::test::write_large_messages((root / "template" / "MESSAGES.DAT").string());
  ::setenv("DOV_TICK_MS", "0", 1);
  const std::string program = std::string(DOV_BIN_DIR) + "/qwk2kyr";
  double copy_total = 0, sync_total = 0, convert_total = 0, no_flush_total = 0;
  long peak = 0;
  int runs = 0;
  if (!one_round(root, program, with_video, &peak).ok()) state.SkipWithError("the copy or the conversion failed");
  for (auto _ : state) {
    const round_result r = one_round(root, program, with_video);
    if (!r.ok()) {
      state.SkipWithError("the copy or the conversion failed");
      break;
    }
    state.SetIterationTime(r.convert.seconds);
    copy_total += r.copy.seconds;
    sync_total += r.sync.seconds;
    convert_total += r.convert.seconds;
    no_flush_total += r.convert_no_flush.seconds;
    ++runs;
  }
  if (runs > 0) {
    state.counters["messages_dat_MB"] = static_cast<double>(size) / 1e6;
    state.counters["cp_ms"] = 1000 * copy_total / runs;
    state.counters["convert_ms"] = 1000 * convert_total / runs;
    state.counters["x_cp"] = convert_total / copy_total;
    state.counters["cp_sync_ms"] = 1000 * (copy_total + sync_total) / runs;
    state.counters["no_flush_ms"] = 1000 * no_flush_total / runs;
    state.counters["flush_ms"] = 1000 * (convert_total - no_flush_total) / runs;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * runs);
  }
  fs::remove_all(root);
}

void BM_ConvertLargePacket(benchmark::State& state) { convert_large_packet(state, false); }
BENCHMARK(BM_ConvertLargePacket)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ConvertLargePacketWithVideoFile(benchmark::State& state) { convert_large_packet(state, true); }
BENCHMARK(BM_ConvertLargePacketWithVideoFile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
