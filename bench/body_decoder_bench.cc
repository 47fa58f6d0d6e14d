// Throughput of the message body decoder on message text as MESSAGES.DAT
// holds it, fed in 128-byte blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "qwk2kyr/body_decoder.h"

namespace {

// About a megabyte of text: short and long lines, quoted lines, runs of
// blanks, lines with no blank at all; padded to whole blocks.
std::string message_text(bool long_lines) {
  std::mt19937 random(7);
  std::string text;
  while (text.size() < (1u << 20)) {
    const unsigned length = long_lines ? 100 + random() % 400 : random() % 79;
    for (unsigned i = 0; i < length; ++i)
      text += (random() % 6 == 0) ? ' ' : static_cast<char>('a' + random() % 26);
    text += '\xE3';
  }
  text.resize((text.size() + 127) / 128 * 128, ' ');
  return text;
}

void decode(benchmark::State& state, const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  dov::body_decoder decoder;
  std::size_t lines = 0;
  for (auto _ : state) {
    decoder.start_message();
    for (std::size_t at = 0; at < text.size(); at += dov::body_decoder::block_size)
      decoder.feed({bytes + at, dov::body_decoder::block_size}, [&](std::string_view line) {
        benchmark::DoNotOptimize(line.data());
        ++lines;
      });
  }
  benchmark::DoNotOptimize(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void bm_body_decoder_lines(benchmark::State& state) {
  static const std::string text = message_text(false);
  decode(state, text);
}
BENCHMARK(bm_body_decoder_lines);

void bm_body_decoder_long_lines(benchmark::State& state) {
  static const std::string text = message_text(true);
  decode(state, text);
}
BENCHMARK(bm_body_decoder_long_lines);

}  // namespace
