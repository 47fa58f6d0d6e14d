// Kyr2Rep: the body-block packer on reply text, and writing the reply
// message file for 100 replies of 7,000 characters from the reader's files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/reply_fixture.h"
#include "formats/reply_writer.h"
#include "kyr2rep/reply_file.h"
#include "kyr2rep/reply_input.h"

namespace {

namespace k = dov::kyr2rep;
namespace fs = std::filesystem;

// Reply text as the editor writes it: words, lines of 40 to 90 characters
// (some longer than the wrap width), CR LF line ends, a few empty lines.
std::string reply_text(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    const unsigned length = random() % 8 == 0 ? 0 : 40 + random() % 51;
    std::string line;
    while (line.size() < length) {
      const unsigned word = 1 + random() % 9;
      for (unsigned i = 0; i < word; ++i) line += static_cast<char>('a' + random() % 26);
      line += ' ';
    }
    if (!line.empty()) line.pop_back();
    text += line + "\r\n";
  }
  text.resize(size);
  return text;
}

void bm_pack_body(benchmark::State& state) {
  const std::string text = reply_text(static_cast<std::size_t>(state.range(0)), 7);
  for (auto _ : state) {
    auto blocks = dov::reply::pack_body(text, dov::config::wrap_width_normal);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
// A reply of 7,000 characters (about 60 blocks) and one of 12,000.
BENCHMARK(bm_pack_body)->Arg(7000)->Arg(12000);

// From the reader's files on disk to the complete message file: reading
// Response.Kyr and Origin.Kyr, every reply text, packing, writing and
// flushing it to the disk.
void bm_write_reply_file_100_replies(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("dov-bench-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);

  std::vector<dov::fixture::reply_entry> entries;
  std::size_t text_bytes = 0;
  for (std::uint16_t n = 1; n <= 100; ++n) {
    dov::fixture::reply_entry entry;
    entry.number = n;
    entry.conference = static_cast<std::uint16_t>(n % 7);
    entries.push_back(entry);
    const std::string text = reply_text(7000, n);
    text_bytes += text.size();
    std::ofstream(dir / (std::to_string(n) + ".MSG"), std::ios::binary) << text;
  }
  std::ofstream(dir / "Response.Kyr", std::ios::binary) << dov::fixture::response_file(entries);
  std::ofstream(dir / "Origin.Kyr", std::ios::binary) << "Somewhere out there\r\n";

  k::run_settings s;
  s.mail_directory = dir.string() + "/";
  s.user.name = "JANE DOE";
  s.board.board_id = "MYBBS";
  s.config.names_proper = true;
  for (auto _ : state) {
    fs::remove(dir / "MYBBS.MSG");
    const std::string trailer = k::read_trailer(s);
    const auto records = k::read_reply_headers(s);
    dov::files::unit_of_work work;
    const auto result = k::write_reply_file(s, work, records, trailer);
    work.commit();
    benchmark::DoNotOptimize(result.reply_count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text_bytes));

  fs::current_path(previous);
  fs::remove_all(dir);
}
BENCHMARK(bm_write_reply_file_100_replies)->Unit(benchmark::kMillisecond);

}  // namespace
