// The source picker's listing of a large directory: filtering, the
// names made showable, sorting and the cut at 511 entries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frontend/file_picker.h"

namespace {

void picker_listing_of_a_large_directory(benchmark::State& state) {
  std::vector<dov::files::dir_entry> raw;
  for (int i = 0; i < state.range(0); ++i) {
    // Names in reverse order, a few directories and names with UTF-8 among them.
    const int n = static_cast<int>(state.range(0)) - i;
    raw.push_back({(i % 7 == 0 ? "caf\xc3\xa9" : "F") + std::to_string(n) + ".MSG", i % 100 == 0});
  }
  for (auto _ : state) {
    auto listing = dov::frontend::picker_listing(raw, "*.Msg", false, [](const std::string&) { return true; });
    benchmark::DoNotOptimize(listing);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(picker_listing_of_a_large_directory)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
