// Benchmarks are added beside the code they measure; this keeps the target alive.
#include <benchmark/benchmark.h>

static void bm_nothing(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(bm_nothing);
