// The whole conversion of a large packet: 65,535 messages of mixed length,
// about 45 MB of MESSAGES.DAT, converted by the built qwk2kyr, beside the
// time `cp` takes to copy the same MESSAGES.DAT. Reports the peak resident
// memory of the conversion. Targets: within 3 x the copy, under 8 MB.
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

#include "bench/bench_support.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int message_count = 65535;
constexpr std::size_t block = 128;

std::string field(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Writes MESSAGES.DAT: a producer block, then messages of 1 to 12 text
// blocks holding lines of words (some longer than 80 characters, so the
// decoder breaks them), each line ended by 0xE3.
std::uintmax_t write_messages(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::vector<char> buffer(1 << 20);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  std::mt19937 rng(12345);
  std::fwrite(field("Produced by the qwk2kyr benchmark", block).data(), 1, block, f);
  static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "QWK",
                                      "mail", "packet", "reader", "conference", "message", "reply", "a"};
  std::string text;
  for (int i = 1; i <= message_count; ++i) {
    text.clear();
    const std::size_t want = std::uniform_int_distribution<std::size_t>(20, 900)(rng);
    while (text.size() < want) {
      const std::size_t line = std::uniform_int_distribution<std::size_t>(0, 110)(rng);
      std::size_t start = text.size();
      while (text.size() - start < line) {
        text += words[rng() % 16];
        text += ' ';
      }
      text += '\xE3';
    }
    const std::size_t blocks = (text.size() + block - 1) / block;
    text.resize(blocks * block, ' ');
    std::string h(block, ' ');
    h.replace(0, 1, (i % 7 == 0) ? "*" : " ");
    h.replace(1, 7, field(std::to_string(i), 7));
    h.replace(8, 8, "07-04-91");
    h.replace(16, 5, "13:45");
    h.replace(21, 25, field(i % 10 == 0 ? "BENCH USER" : "All", 25));
    h.replace(46, 25, field("Sender " + std::to_string(i % 97), 25));
    h.replace(71, 25, field("Subject " + std::to_string(i), 25));
    h.replace(108, 8, field(std::to_string(i > 1 ? i - 1 : 0), 8));
    h.replace(116, 6, field(std::to_string(blocks + 1), 6));
    h[122] = '\xE1';
    h[123] = static_cast<char>(i % 3);
    h[124] = 0;
    std::fwrite(h.data(), 1, h.size(), f);
    std::fwrite(text.data(), 1, text.size(), f);
  }
  std::fclose(f);
  return fs::file_size(path);
}

void write_control(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const char* text =
      "Bench Board\r\nSpringfield\r\n555-1212\r\nSam Sysop\r\n1234,BENCH\r\n12-20-26,19:30:00\r\nBench User\r\n"
      "\r\n0\r\n65535\r\n2\r\n0\r\nMain\r\n1\r\nGeneral\r\n2\r\nThird\r\n\r\n\r\n\r\n";
  std::fputs(text, f);
  std::fclose(f);
}

using dov::bench::child_run;

child_run run(const std::vector<std::string>& args, const fs::path& cwd, const char* error_file = "/dev/null") {
  return dov::bench::run_child(args, cwd.string(), error_file);
}

struct round_result {
  child_run copy, convert;
  bool ok() const { return copy.status == 0 && convert.status == 0; }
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
  write_control(dir / "CONTROL.DAT");
  if (with_video)
    ::setenv("DOV_VIDEO", (dir / "SCREEN.VID").c_str(), 1);
  else
    ::unsetenv("DOV_VIDEO");
  std::vector<std::string> args = {program, "MESSAGES.DAT", "1", "0", "0", "0", "7", "65535"};
  if (peak_kb == nullptr) {
    r.convert = run(args, dir);
  } else {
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
  const std::uintmax_t size = write_messages(root / "template" / "MESSAGES.DAT");
  ::setenv("DOV_TICK_MS", "0", 1);
  const std::string program = std::string(DOV_BIN_DIR) + "/qwk2kyr";
  double copy_total = 0, convert_total = 0;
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
    convert_total += r.convert.seconds;
    ++runs;
  }
  if (runs > 0) {
    state.counters["messages_dat_MB"] = static_cast<double>(size) / 1e6;
    state.counters["cp_ms"] = 1000 * copy_total / runs;
    state.counters["convert_ms"] = 1000 * convert_total / runs;
    state.counters["x_cp"] = convert_total / copy_total;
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
