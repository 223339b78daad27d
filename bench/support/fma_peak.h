#pragma once
// The core's arithmetic limit, measured in the benchmark's own process so that a figure
// and its limit see the same machine load.
#include <benchmark/benchmark.h>

namespace bench {

// The widest FMA path this CPU has: "avx512f", "avx2+fma" or "portable".
const char* fma_path();

// Runs `rounds` of the independent-accumulator FMA loop on that path; returns the FLOPs
// done (one FMA = 2 FLOP).
double run_fma_loop(long rounds);

// FLOP/s of one core, best of a few short runs of the loop; measured once per process.
double fma_peak_flops();

// Adds counter `name`: the time of one iteration as a multiple of `flops` done at the
// peak, so a figure reads as "this many times its limit" whatever the load. It is an
// inverted rate of the benchmark's CPU time, so the console prints it with an "s".
void report_limit_ratio(benchmark::State& state, double flops, const char* name = "x_limit");

}  // namespace bench
