// The smaller converters and the front end, whole process, each beside the
// tool that does the raw part of its job on the same bytes:
//   Kyr2Rep  99 replies of 2 KB into a reply packet       beside `zip` of its message file
//   UnPost   that packet back into reply files            beside `unzip` of the packet
//   ReFlag   an index of 65,535 records marked read       beside `cp` of the index
//   Esc2Txt  an ANSI screen file of 200 KB into text      beside `cat` of the file into a new one
//   Dov      start to the first screen drawn (menu, Esc)  beside `true` (a process start)
// Every run gets fresh inputs in a directory of its own, made untimed; the
// programs run as a script runs them (no terminal, DOV_TICK_MS=0, no
// DOV_VIDEO unless the program needs a screen to start).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/little_endian.h"
#include "formats/reply_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace fx = dov::fixture;
using dov::bench::child_run;

const std::string bin_dir = DOV_BIN_DIR;

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string reply_text(std::size_t size, unsigned seed) {
  std::string text;
  std::mt19937 random(seed);
  while (text.size() < size) {
    const std::string line = dov::bench::prose(40 + random() % 40, 0);
    text += line + "\r\n";
  }
  text.resize(size);
  return text;
}

// A fresh scratch directory for one benchmark, removed at its end.
struct scratch {
  fs::path root;
  explicit scratch(const std::string& name)
      : root(fs::temp_directory_path() / ("dov-bench-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("DOV_TICK_MS", "0", 1);
    ::unsetenv("DOV_VIDEO");
  }
  ~scratch() { fs::remove_all(root); }
  // `template_dir`'s files copied into a new run directory.
  fs::path fresh(const fs::path& template_dir) const {
    const fs::path dir = root / "run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(template_dir)) fs::copy_file(e.path(), dir / e.path().filename());
    return dir;
  }
};

// Times the program and the raw tool over the benchmark's iterations and
// reports both and their ratio. `prepare` makes the inputs of one run and
// gives its directory; `program` and `raw` are run there.
void paired(benchmark::State& state, const std::function<fs::path()>& prepare,
            const std::vector<std::string>& program, const std::function<std::vector<std::string>()>& raw,
            const std::function<void(const fs::path&)>& between = {}) {
  double program_total = 0, raw_total = 0;
  int runs = 0;
  for (auto _ : state) {
    const fs::path dir = prepare();
    const child_run p = dov::bench::run_child(program, dir.string());
    if (p.status != 0) {
      state.SkipWithError(("the program failed with status " + std::to_string(p.status)).c_str());
      break;
    }
    if (between) between(dir);
    const child_run r = dov::bench::run_child(raw(), dir.string());
    if (r.status != 0) {
      state.SkipWithError("the raw tool failed");
      break;
    }
    state.SetIterationTime(p.seconds);
    program_total += p.seconds;
    raw_total += r.seconds;
    ++runs;
  }
  if (runs > 0) {
    state.counters["program_ms"] = 1000 * program_total / runs;
    state.counters["raw_ms"] = 1000 * raw_total / runs;
    state.counters["x_raw"] = program_total / raw_total;
  }
}

// The most replies one run packs: the texts are named ??.MSG.
constexpr int reply_count = 99;

// A mail directory with 99 replies of 2 KB to the board MYBBS.
void make_replies(const fs::path& dir) {
  fs::create_directories(dir);
  write_file(dir / "User1.Kyr", fx::user_file({}));
  write_file(dir / "Bat1Mail.Kyr", fx::mailbag_file("MYBBS", "The Bench Board"));
  std::vector<fx::reply_entry> entries;
  for (int n = 1; n <= reply_count; ++n) {
    fx::reply_entry e;
    e.number = static_cast<std::uint16_t>(n);
    e.conference = static_cast<std::uint16_t>(n % 7);
    e.subject = "Reply " + std::to_string(n);
    entries.push_back(e);
    write_file(dir / (std::to_string(n) + ".MSG"), reply_text(2048, static_cast<unsigned>(n)));
  }
  write_file(dir / "Response.Kyr", fx::response_file(entries));
}

void BM_Kyr2RepBesideZip(benchmark::State& state) {
  scratch s("kyr2rep");
  make_replies(s.root / "template");
  paired(
      state, [&] { return s.fresh(s.root / "template"); },
      {bin_dir + "/kyr2rep", "*.Msg", "1", "0", "0", "0", "7", "65535"},
      [] { return std::vector<std::string>{"zip", "-q", "-j", "RAW.ZIP", "MYBBS.MSG"}; },
      // The message file as Kyr2Rep packed it, for zip to pack again.
      [](const fs::path& dir) {
        dov::bench::run_child({"unzip", "-q", "-o", "MYBBS.REP", "MYBBS.MSG"}, dir.string());
      });
}
BENCHMARK(BM_Kyr2RepBesideZip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UnPostBesideUnzip(benchmark::State& state) {
  scratch s("unpost");
  // The packet Kyr2Rep makes of the 99 replies, alone in the template.
  make_replies(s.root / "replies");
  if (dov::bench::run_child({bin_dir + "/kyr2rep", "*.Msg", "1", "0", "0", "0", "7", "65535"},
                            (s.root / "replies").string())
          .status != 0) {
    state.SkipWithError("kyr2rep could not make the packet");
    return;
  }
  fs::create_directories(s.root / "template");
  fs::copy_file(s.root / "replies" / "MYBBS.REP", s.root / "template" / "MYBBS.REP");
  paired(
      state, [&] { return s.fresh(s.root / "template"); },
      {bin_dir + "/unpost", "MYBBS", "1", "0", "0", "0", "7", "65535"},
      [] { return std::vector<std::string>{"unzip", "-q", "-o", "-d", "raw", "MYBBS.REP"}; });
}
BENCHMARK(BM_UnPostBesideUnzip)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReFlagBesideCp(benchmark::State& state) {
  scratch s("reflag");
  fs::create_directories(s.root / "template");
  std::string index;
  for (std::uint32_t n = 1; n <= 65535; ++n) {
    std::array<std::uint8_t, 12> record{};
    dov::little_endian::put16(record, 0, static_cast<std::uint16_t>(n));
    dov::little_endian::put16(record, 2, static_cast<std::uint16_t>(n % 9));
    dov::little_endian::put16(record, 4, n % 10 == 0 ? 0x0001 : 0);
    dov::little_endian::put32(record, 8, n * 800);
    index.append(record.begin(), record.end());
  }
  write_file(s.root / "template" / "MAIL1IDX.KYR", index);
  paired(
      state, [&] { return s.fresh(s.root / "template"); },
      {bin_dir + "/reflag", "MAIL1IDX.KYR", "1", "0", "0", "1", "7", "65535"},
      [] { return std::vector<std::string>{"cp", "MAIL1IDX.KYR", "RAW.KYR"}; });
}
BENCHMARK(BM_ReFlagBesideCp)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Esc2TxtBesideCat(benchmark::State& state) {
  scratch s("esc2txt");
  fs::create_directories(s.root / "template");
  // A board's screen: colours, cursor moves and text, 200 KB.
  std::string ansi;
  std::mt19937 random(3);
  while (ansi.size() < 200'000) {
    ansi += "\x1b[" + std::to_string(30 + random() % 8) + ";" + std::to_string(40 + random() % 8) + "m";
    ansi += dov::bench::prose(10 + random() % 60, 0);
    if (random() % 5 == 0) ansi += "\x1b[" + std::to_string(1 + random() % 50) + ";" + std::to_string(1 + random() % 80) + "H";
    ansi += "\r\n";
  }
  write_file(s.root / "template" / "WELCOME.ANS", ansi);
  paired(
      state, [&] { return s.fresh(s.root / "template"); },
      {bin_dir + "/esc2txt", "WELCOME.ANS", "1", "0", "0", "0", "7", "65535"},
      [] { return std::vector<std::string>{"sh", "-c", "cat WELCOME.ANS > RAW.ANS"}; });
}
BENCHMARK(BM_Esc2TxtBesideCat)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DovFirstScreenBesideTrue(benchmark::State& state) {
  scratch s("dov");
  fs::create_directories(s.root / "template");
  write_file(s.root / "template" / "KEYS", "Esc\n");
  ::setenv("DOV_KEYS", (s.root / "run" / "KEYS").c_str(), 1);
  ::setenv("DOV_VIDEO", (s.root / "run" / "SCREEN.VID").c_str(), 1);
  paired(
      state, [&] { return s.fresh(s.root / "template"); }, {bin_dir + "/dov"},
      [] { return std::vector<std::string>{"true"}; });
  ::unsetenv("DOV_KEYS");
  ::unsetenv("DOV_VIDEO");
}
BENCHMARK(BM_DovFirstScreenBesideTrue)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
