// The core's FMA peak: independent FMAs on the widest vector path the CPU has. The other
// benchmarks state their figures as ratios to this.
#include <benchmark/benchmark.h>

#include "fma_peak.h"

namespace {

void BM_FmaPeak(benchmark::State& state) {
  double flops = 0.0;
  for (auto _ : state) flops += bench::run_fma_loop(1 << 16);
  state.SetLabel(bench::fma_path());
  state.counters["FLOPS"] = benchmark::Counter(flops, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FmaPeak);
