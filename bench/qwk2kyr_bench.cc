// The whole conversion of a large packet by the built qwk2kyr, paired run
// for run with the raw part of its job on the same bytes:
//   floor     writing and flushing its own bytes: `cat` of one file of the
//             size of all the conversion writes into a new file, then
//             `sync -f` of it
//   cat       `cat` of MESSAGES.DAT into a new file
//   unzip     (packed packet) `unzip` of the same .QWK into a directory
// Modes: a new mailbag from 65,535 messages (about 45 MB of MESSAGES.DAT,
// 58 MB written); append mode, 60,000 messages added to a mailbag of
// 5,000; a packed .QWK of the 65,535 messages. Each is also run once with
// its flushes made no-ops (a preloaded library): the difference is what
// flushing costs. Times are means; the ratios (x_...) are the median of
// each run's ratio to the raw tool run beside it.
//
// Everything runs as a script runs it: no terminal (standard input, output
// and error on /dev/null), inputs in the page cache, after one untimed
// round that loads the programs. The conversion runs without DOV_VIDEO
// (nothing shown anywhere) and, in its own benchmark, with DOV_VIDEO naming
// a file that keeps the screen. The peak memory is measured in the untimed
// round through peak_rss, which starts the conversion from a small
// process: started from this one, the figure could not be smaller than
// the benchmark's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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

child_run shell(const std::string& command, const fs::path& cwd) { return run({"sh", "-c", command}, cwd); }

enum class mode { fresh, append, packed };

struct packet_set {
  fs::path root;
  std::uintmax_t messages_size = 0;
  explicit packet_set(mode m) : root(fs::temp_directory_path() / ("qwk2kyr-bench-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root / "template");
    const int count = m == mode::append ? 60000 : dov::test::large_packet_messages;
    messages_size = dov::test::write_large_messages((root / "template" / "MESSAGES.DAT").string(), count);
    dov::test::write_large_control((root / "template" / "CONTROL.DAT").string());
    if (m == mode::packed) {
      shell("zip -q -j -0 BENCH.QWK MESSAGES.DAT CONTROL.DAT && rm MESSAGES.DAT CONTROL.DAT", root / "template");
    }
    if (m == mode::append) {
      // The mailbag the packet is added to: 5,000 messages converted.
      fs::create_directories(root / "bag");
      dov::test::write_large_messages((root / "bag" / "MESSAGES.DAT").string(), 5000);
      dov::test::write_large_control((root / "bag" / "CONTROL.DAT").string());
      run({std::string(DOV_BIN_DIR) + "/qwk2kyr", "MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"}, root / "bag");
      for (const auto& e : fs::directory_iterator(root / "bag")) {
        if (e.path().extension() == ".KYR") fs::copy_file(e.path(), root / "template" / e.path().filename());
      }
    }
  }
  ~packet_set() { fs::remove_all(root); }
  // A fresh run directory holding the template's files.
  fs::path fresh() const {
    const fs::path dir = root / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(root / "template")) fs::copy_file(e.path(), dir / e.path().filename());
    // Nothing left to write for the disk: every run starts alike.
    shell("sync -f .", dir);
    return dir;
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::uintmax_t mailbag_bytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".KYR") total += e.file_size();
  }
  return total;
}

void convert_large_packet(benchmark::State& state, mode m, bool with_video) {
  packet_set set(m);
  ::setenv("DOV_TICK_MS", "0", 1);
  const std::string program = std::string(DOV_BIN_DIR) + "/qwk2kyr";
  const std::string source = m == mode::packed ? "BENCH.QWK" : "MESSAGES.DAT";
  const std::string append = m == mode::append ? "1" : "0";
  const std::vector<std::string> args = {program, source, "1", "0", append, "0", "7", "65535"};
  auto convert = [&](const fs::path& dir, const char* error_file = "/dev/null") {
    if (with_video) ::setenv("DOV_VIDEO", (dir / "SCREEN.VID").c_str(), 1);
    const child_run r = run(args, dir, error_file);
    ::unsetenv("DOV_VIDEO");
    return r;
  };

  // The untimed round: the programs loaded, the peak memory, and the
  // file of the size of all the conversion writes (its growth in append
  // mode), which the floor copies.
  long peak = 0;
  {
    const fs::path dir = set.fresh();
    const std::uintmax_t before = mailbag_bytes(dir);
    std::vector<std::string> measured = args;
    measured.insert(measured.begin(), PEAK_RSS_PROGRAM);
    const fs::path report = set.root / "peak_rss.txt";
    if (with_video) ::setenv("DOV_VIDEO", (dir / "SCREEN.VID").c_str(), 1);
    const child_run r = run(measured, dir, report.c_str());
    ::unsetenv("DOV_VIDEO");
    std::FILE* f = std::fopen(report.c_str(), "r");
    if (r.status != 0 || f == nullptr || std::fscanf(f, "%ld", &peak) != 1) {
      if (f) std::fclose(f);
      state.SkipWithError("the conversion failed");
      return;
    }
    std::fclose(f);
    const std::uintmax_t written = mailbag_bytes(dir) - before;
    shell("head -c " + std::to_string(written) + " /dev/urandom > " + (set.root / "floor.bin").string(), dir);
  }

  double convert_total = 0, floor_total = 0, cat_total = 0, no_flush_total = 0;
  std::vector<double> to_floor, to_cat, to_both;  // each run's ratio to the raw tool run beside it
  int runs = 0;
  for (auto _ : state) {
    fs::path dir = set.fresh();
    const child_run c = convert(dir);
    const child_run fl = shell("cat " + (set.root / "floor.bin").string() + " > FLOOR.BIN && sync -f FLOOR.BIN", dir);
    dir = set.fresh();
    // The packed packet's raw tool is unzip; the others' cat.
    const child_run ct = m == mode::packed ? shell("unzip -q -o -d raw BENCH.QWK", dir)
                                           : shell("cat MESSAGES.DAT > COPY.DAT", dir);
    dir = set.fresh();
    ::setenv("LD_PRELOAD", NO_FLUSH_LIBRARY, 1);
    const child_run nf = convert(dir);
    ::unsetenv("LD_PRELOAD");
    if (c.status != 0 || fl.status != 0 || ct.status != 0 || nf.status != 0) {
      state.SkipWithError("the conversion or a raw tool failed");
      break;
    }
    state.SetIterationTime(c.seconds);
    convert_total += c.seconds;
    floor_total += fl.seconds;
    cat_total += ct.seconds;
    no_flush_total += nf.seconds;
    to_floor.push_back(c.seconds / fl.seconds);
    to_cat.push_back(c.seconds / ct.seconds);
    to_both.push_back(c.seconds / (ct.seconds + fl.seconds));
    ++runs;
  }
  if (runs > 0) {
    state.counters["messages_dat_MB"] = static_cast<double>(set.messages_size) / 1e6;
    state.counters["convert_ms"] = 1000 * convert_total / runs;
    state.counters["floor_ms"] = 1000 * floor_total / runs;
    state.counters["x_floor"] = median(to_floor);
    if (m == mode::packed) {
      state.counters["unzip_ms"] = 1000 * cat_total / runs;
      state.counters["x_unzip"] = median(to_cat);
      state.counters["x_unzip_and_floor"] = median(to_both);
    } else {
      state.counters["cat_ms"] = 1000 * cat_total / runs;
      state.counters["x_cat"] = median(to_cat);
    }
    state.counters["flush_ms"] = 1000 * (convert_total - no_flush_total) / runs;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(set.messages_size) * runs);
  }
}

void BM_NewMailbag(benchmark::State& state) { convert_large_packet(state, mode::fresh, false); }
BENCHMARK(BM_NewMailbag)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_AppendMode(benchmark::State& state) { convert_large_packet(state, mode::append, false); }
BENCHMARK(BM_AppendMode)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_PackedPacket(benchmark::State& state) { convert_large_packet(state, mode::packed, false); }
BENCHMARK(BM_PackedPacket)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_NewMailbagWithVideoFile(benchmark::State& state) { convert_large_packet(state, mode::fresh, true); }
BENCHMARK(BM_NewMailbagWithVideoFile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
