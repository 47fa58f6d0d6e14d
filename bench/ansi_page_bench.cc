// Throughput of the ANSI converter: a colourful screen full of cursor
// moves, and plain text; each run plays the file and writes the page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "formats/ansi_page.h"

namespace {

std::string ansi_screen() {
  std::string text = "\x1b[2J\x1b[H";
  for (int row = 0; row < 200; ++row) {
    text += "\x1b[" + std::to_string(row % 50 + 1) + ";" + std::to_string(row % 20 + 1) + "H";
    // The background holds for the whole row and the foreground changes with each word, so a
    // sequence is parsed for every ten characters of text.
    for (int word = 0; word < 8; ++word)
      text += "\x1b[1;3" + std::to_string(word % 8) + ";4" + std::to_string(row % 8) + "m" + "Dov board ";
    text += "\x1b[s\x1b[K\x1b[u\x1b[0m\r\n";
  }
  return text;
}

std::string plain_text() {
  std::string text;
  for (int line = 0; line < 400; ++line)
    text += "A line of a bulletin, as plain as the board wrote it, number " + std::to_string(line) + "\r\n";
  return text;
}

void convert(benchmark::State& state, const std::string& text) {
  dov::ansi_page page;
  std::string out;
  for (auto _ : state) {
    page.reset();
    page.feed(text);
    out.clear();
    page.append_text(out);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts input bytes, escape sequences included, not the text that comes out.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void bm_ansi_page_screen(benchmark::State& state) {
  // Static because the library may call this function repeatedly while settling the iteration
  // count; the text is built once.
  static const std::string text = ansi_screen();
  convert(state, text);
}
BENCHMARK(bm_ansi_page_screen);

void bm_ansi_page_plain(benchmark::State& state) {
  static const std::string text = plain_text();
  convert(state, text);
}
BENCHMARK(bm_ansi_page_plain);

}  // namespace
