// The whole conversion of 65,535 packed messages by the built pkt2kyr,
// paired run for run with `cat` of the same packets into one new file, and
// with that `cat` followed by `sync -f` of the file (the conversion makes
// its mailbag durable before it deletes the packets; `cat` alone does
// not). The conversion runs once more with its flushes made no-ops (a
// preloaded library): the difference is what flushing costs.
// The messages (echomail in 20 areas, every tenth a netmail, about 600
// bytes of text each with its kludges, tear, origin, SEEN-BY and PATH
// lines) lie in 16 packets. The peak memory is measured through peak_rss
// for 4,096 and for 65,535 messages: the conversion streams, so the two
// figures are close.
//
// As a script runs it: no terminal, no DOV_VIDEO, inputs in the page
// cache and already on the disk when each timed run starts, after one
// untimed round (the peak-memory runs). The conversion's user and system
// processor time are reported beside its wall time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/fido_packets.h"

namespace {

namespace fs = std::filesystem;

constexpr int all_messages = 65535;
constexpr int packet_count = 16;

// Packets of `count` messages in `dir`; their total size.
std::uintmax_t write_packets(const fs::path& dir, int count) {
  std::string text;
  for (const std::string& paragraph : {dov::bench::prose(300, 0), dov::bench::prose(200, 0), dov::bench::prose(60, 0)})
    text += paragraph + "\r\r";
  return dov::test::write_generated_packets(dir.string(), count, text, packet_count);
}

struct bench_dirs {
  fs::path root = fs::temp_directory_path() / ("pkt2kyr-bench-" + std::to_string(::getpid()));
  bench_dirs() { fs::remove_all(root); }
  ~bench_dirs() { fs::remove_all(root); }
  // A run directory: the template's packets in in/, the configuration.
  fs::path fresh(const fs::path& from) const {
    const fs::path dir = root / "run";
    fs::remove_all(dir);
    fs::create_directories(dir / "in");
    for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), dir / "in" / e.path().filename());
    std::ofstream(dir / "Config.Kyr") << "Name John Smith\r\nAddress 2:200/207.5\r\nPointnet 30027\r\n";
    // The whole file system: the copies are clean before a timed run, so
    // no run pays for writing out the packets it was handed.
    dov::bench::run_child({"sync", "-f", "."}, dir.string());
    return dir;
  }
};

std::vector<std::string> conversion(const fs::path& dir) {
  return {std::string(DOV_BIN_DIR) + "/pkt2kyr", (dir / "in" / "*.Pkt").string(), "1", "0", "0", "0", "7", "65535"};
}

long peak_kb(const bench_dirs& d, const fs::path& packets) {
  const fs::path dir = d.fresh(packets);
  std::vector<std::string> args = conversion(dir);
  args.insert(args.begin(), PEAK_RSS_PROGRAM);
  const fs::path report = d.root / "peak_rss.txt";
  if (dov::bench::run_child(args, dir.string(), report.c_str()).status != 0) return -1;
  long peak = -1;
  if (std::FILE* f = std::fopen(report.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &peak) != 1) peak = -1;
    std::fclose(f);
  }
  return peak;
}

void BM_Pkt2KyrBesideCat(benchmark::State& state) {
  bench_dirs d;
  ::setenv("DOV_TICK_MS", "0", 1);
  const fs::path large = d.root / "large", small = d.root / "small";
  const std::uintmax_t size = write_packets(large, all_messages);
  write_packets(small, 4096);
  const long peak_small = peak_kb(d, small), peak_large = peak_kb(d, large);
  if (peak_small < 0 || peak_large < 0) {
    state.SkipWithError("the conversion failed");
    return;
  }
  double convert_total = 0, convert_user = 0, convert_system = 0, cat_total = 0, cat_sync_total = 0,
         no_flush_total = 0;
  int runs = 0;
  for (auto _ : state) {
    fs::path dir = d.fresh(large);
    const dov::bench::child_run c = dov::bench::run_child(conversion(dir), dir.string());
    dir = d.fresh(large);
    const dov::bench::child_run k = dov::bench::run_child({"sh", "-c", "cat in/*.PKT > ALL.PKT"}, dir.string());
    dir = d.fresh(large);
    const dov::bench::child_run ks =
        dov::bench::run_child({"sh", "-c", "cat in/*.PKT > ALL.PKT && sync -f ALL.PKT"}, dir.string());
    dir = d.fresh(large);
    ::setenv("LD_PRELOAD", NO_FLUSH_LIBRARY, 1);
    const dov::bench::child_run nf = dov::bench::run_child(conversion(dir), dir.string());
    ::unsetenv("LD_PRELOAD");
    if (c.status != 0 || k.status != 0 || ks.status != 0 || nf.status != 0) {
      state.SkipWithError("the conversion or cat failed");
      break;
    }
    state.SetIterationTime(c.seconds);
    convert_total += c.seconds;
    convert_user += c.user_seconds;
    convert_system += c.system_seconds;
    cat_total += k.seconds;
    cat_sync_total += ks.seconds;
    no_flush_total += nf.seconds;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["packets_MB"] = static_cast<double>(size) / 1e6;
  state.counters["convert_ms"] = 1000 * convert_total / runs;
  state.counters["convert_user_ms"] = 1000 * convert_user / runs;
  state.counters["convert_sys_ms"] = 1000 * convert_system / runs;
  state.counters["cat_ms"] = 1000 * cat_total / runs;
  state.counters["x_cat"] = convert_total / cat_total;
  state.counters["cat_sync_ms"] = 1000 * cat_sync_total / runs;
  state.counters["x_cat_sync"] = convert_total / cat_sync_total;
  state.counters["no_flush_ms"] = 1000 * no_flush_total / runs;
  state.counters["x_cat_no_flush"] = no_flush_total / cat_total;
  state.counters["peak_rss_MB_4096"] = static_cast<double>(peak_small) / 1024;
  state.counters["peak_rss_MB_65535"] = static_cast<double>(peak_large) / 1024;
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * runs);
}
BENCHMARK(BM_Pkt2KyrBesideCat)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
