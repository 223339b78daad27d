/*
 * Measures one core's floating-point limit by timing independent multiply-add chains on the widest
 * vector path the CPU reports, and turns benchmark times into multiples of that limit. widest_path
 * chooses the loop once per process: AVX-512, then AVX2 with FMA, then a scalar loop. run_fma_loop
 * runs the chosen loop and returns the FLOPs it did. fma_peak_flops keeps the best of several
 * timed runs and caches it. report_limit_ratio compares a benchmark's FLOPs against that peak.
 */
#include "fma_peak.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
// Defined only on x86 builds; it gates both vector loops and their choice in widest_path, so other
// targets build only the scalar loop.
#define WOBBLIX_X86_LOOPS 1
#include <immintrin.h>
#endif

namespace bench {

namespace {

#ifdef WOBBLIX_X86_LOOPS
// More accumulators than FMA latency x units, so the loop is bound by the FMA ports alone.
// Written out one by one: an array of them stays in memory at -O2.
__attribute__((target("avx512f"))) double fma_loop_avx512(long rounds) {
  __m512 c0 = _mm512_set1_ps(0e-3f);
  __m512 c1 = _mm512_set1_ps(1e-3f);
  __m512 c2 = _mm512_set1_ps(2e-3f);
  __m512 c3 = _mm512_set1_ps(3e-3f);
  __m512 c4 = _mm512_set1_ps(4e-3f);
  __m512 c5 = _mm512_set1_ps(5e-3f);
  __m512 c6 = _mm512_set1_ps(6e-3f);
  __m512 c7 = _mm512_set1_ps(7e-3f);
  __m512 c8 = _mm512_set1_ps(8e-3f);
  __m512 c9 = _mm512_set1_ps(9e-3f);
  __m512 c10 = _mm512_set1_ps(10e-3f);
  __m512 c11 = _mm512_set1_ps(11e-3f);
  // Each step is c = c*a + b, whose fixed point is b/(1-a) = 1e-7/1e-6 = 0.1. Every accumulator
  // starts below it and rises toward 0.1, so none overflows.
  const __m512 a = _mm512_set1_ps(0.999999f), b = _mm512_set1_ps(1e-7f);
  for (long r = 0; r < rounds; ++r) {
    c0 = _mm512_fmadd_ps(c0, a, b);
    c1 = _mm512_fmadd_ps(c1, a, b);
    c2 = _mm512_fmadd_ps(c2, a, b);
    c3 = _mm512_fmadd_ps(c3, a, b);
    c4 = _mm512_fmadd_ps(c4, a, b);
    c5 = _mm512_fmadd_ps(c5, a, b);
    c6 = _mm512_fmadd_ps(c6, a, b);
    c7 = _mm512_fmadd_ps(c7, a, b);
    c8 = _mm512_fmadd_ps(c8, a, b);
    c9 = _mm512_fmadd_ps(c9, a, b);
    c10 = _mm512_fmadd_ps(c10, a, b);
    c11 = _mm512_fmadd_ps(c11, a, b);
  }
  // Summing and passing the total to DoNotOptimize keeps all twelve chains live, so none is
  // removed.
  __m512 sum = c0;
  sum = _mm512_add_ps(sum, c1);
  sum = _mm512_add_ps(sum, c2);
  sum = _mm512_add_ps(sum, c3);
  sum = _mm512_add_ps(sum, c4);
  sum = _mm512_add_ps(sum, c5);
  sum = _mm512_add_ps(sum, c6);
  sum = _mm512_add_ps(sum, c7);
  sum = _mm512_add_ps(sum, c8);
  sum = _mm512_add_ps(sum, c9);
  sum = _mm512_add_ps(sum, c10);
  sum = _mm512_add_ps(sum, c11);
  benchmark::DoNotOptimize(sum);
  // Two FLOPs per FMA, times 16 float lanes, times 12 accumulators per round. For 1 << 18 rounds
  // that is 384 * 262144 = 100,663,296.
  return 2.0 * 16 * 12 * static_cast<double>(rounds);
}

__attribute__((target("avx2,fma"))) double fma_loop_avx2(long rounds) {
  __m256 c0 = _mm256_set1_ps(0e-3f);
  __m256 c1 = _mm256_set1_ps(1e-3f);
  __m256 c2 = _mm256_set1_ps(2e-3f);
  __m256 c3 = _mm256_set1_ps(3e-3f);
  __m256 c4 = _mm256_set1_ps(4e-3f);
  __m256 c5 = _mm256_set1_ps(5e-3f);
  __m256 c6 = _mm256_set1_ps(6e-3f);
  __m256 c7 = _mm256_set1_ps(7e-3f);
  __m256 c8 = _mm256_set1_ps(8e-3f);
  __m256 c9 = _mm256_set1_ps(9e-3f);
  __m256 c10 = _mm256_set1_ps(10e-3f);
  __m256 c11 = _mm256_set1_ps(11e-3f);
  const __m256 a = _mm256_set1_ps(0.999999f), b = _mm256_set1_ps(1e-7f);
  for (long r = 0; r < rounds; ++r) {
    c0 = _mm256_fmadd_ps(c0, a, b);
    c1 = _mm256_fmadd_ps(c1, a, b);
    c2 = _mm256_fmadd_ps(c2, a, b);
    c3 = _mm256_fmadd_ps(c3, a, b);
    c4 = _mm256_fmadd_ps(c4, a, b);
    c5 = _mm256_fmadd_ps(c5, a, b);
    c6 = _mm256_fmadd_ps(c6, a, b);
    c7 = _mm256_fmadd_ps(c7, a, b);
    c8 = _mm256_fmadd_ps(c8, a, b);
    c9 = _mm256_fmadd_ps(c9, a, b);
    c10 = _mm256_fmadd_ps(c10, a, b);
    c11 = _mm256_fmadd_ps(c11, a, b);
  }
  __m256 sum = c0;
  sum = _mm256_add_ps(sum, c1);
  sum = _mm256_add_ps(sum, c2);
  sum = _mm256_add_ps(sum, c3);
  sum = _mm256_add_ps(sum, c4);
  sum = _mm256_add_ps(sum, c5);
  sum = _mm256_add_ps(sum, c6);
  sum = _mm256_add_ps(sum, c7);
  sum = _mm256_add_ps(sum, c8);
  sum = _mm256_add_ps(sum, c9);
  sum = _mm256_add_ps(sum, c10);
  sum = _mm256_add_ps(sum, c11);
  benchmark::DoNotOptimize(sum);
  // Same count with 8 lanes: 192 FLOPs per round.
  return 2.0 * 8 * 12 * static_cast<double>(rounds);
}
#endif

double fma_loop_portable(long rounds) {
  constexpr int kAcc = 16;
  float acc[kAcc];
  for (int i = 0; i < kAcc; ++i) acc[i] = static_cast<float>(i) * 1e-3f;
  for (long r = 0; r < rounds; ++r)
    for (int i = 0; i < kAcc; ++i) acc[i] = acc[i] * 0.999999f + 1e-7f;
  benchmark::DoNotOptimize(acc);
  // 32 FLOPs per round: 16 accumulators, each with one multiply and one add.
  return 2.0 * kAcc * static_cast<double>(rounds);
}

struct FmaPath {
  const char* name;
  double (*loop)(long rounds);
};

const FmaPath& widest_path() {
  // A static local is initialised once, so the CPU is queried only on the first call.
  static const FmaPath path = [] {
#ifdef WOBBLIX_X86_LOOPS
    if (__builtin_cpu_supports("avx512f")) return FmaPath{"avx512f", fma_loop_avx512};
    // Both flags are needed because the loop is compiled for "avx2,fma" and uses _mm256_fmadd_ps.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return FmaPath{"avx2+fma", fma_loop_avx2};
#endif
    return FmaPath{"portable", fma_loop_portable};
  }();
  return path;
}

}  // namespace

const char* fma_path() { return widest_path().name; }

double run_fma_loop(long rounds) { return widest_path().loop(rounds); }

double fma_peak_flops() {
  static const double peak = [] {
    using clock = std::chrono::steady_clock;
    // 262,144 rounds per timed run.
    constexpr long kRounds = 1 << 18;  // a few milliseconds each
    run_fma_loop(kRounds);             // wake the vector unit up to full clock
    double best = 0.0;
    for (int i = 0; i < 15; ++i) {
      const auto t0 = clock::now();
      const double flops = run_fma_loop(kRounds);
      const double s = std::chrono::duration<double>(clock::now() - t0).count();
      // The fastest of the 15 runs is kept as the rate least disturbed by other load.
      best = std::max(best, flops / s);
    }
    return best;
  }();
  return peak;
}

// For example, 1e9 FLOPs against a 1e11 FLOP/s peak gives 0.01 s. An iteration taking 0.05 s then
// reads 0.05 / 0.01 = 5 after the rate is inverted.
void report_limit_ratio(benchmark::State& state, double flops, const char* name) {
  // Counted per iteration against the benchmark's own time, then inverted:
  // seconds per iteration / seconds the limit allows.
  state.counters[name] = benchmark::Counter(flops / fma_peak_flops(),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
