/*
 * Supplies a 16-lane AVX-512F Vec to depthwise_rows.h and exports depthwise_rows_avx512, which
 * forwards to depthwise_rows_any. The avx512f target attribute means it must run only on CPUs
 * reporting that feature.
 */
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define WOBBLIX_SIMD_TARGET __attribute__((target("avx512f")))

namespace landmarker::kernels {
namespace {

struct Vec {
  using Reg = __m512;
  static constexpr int kLanes = 16;
  WOBBLIX_SIMD_TARGET static Reg load(const float* p) { return _mm512_loadu_ps(p); }
  WOBBLIX_SIMD_TARGET static Reg load_first(const float* p, int n) {
    // The mask keeps the low n bits, so n = 5 gives 0x1F and enables lanes 0 to 4; cleared lanes
    // load as zero and are not read.
    return _mm512_maskz_loadu_ps(static_cast<__mmask16>((1u << n) - 1u), p);
  }
  WOBBLIX_SIMD_TARGET static void store(float* p, Reg v) { _mm512_storeu_ps(p, v); }
  WOBBLIX_SIMD_TARGET static void store_first(float* p, Reg v, int n) {
    _mm512_mask_storeu_ps(p, static_cast<__mmask16>((1u << n) - 1u), v);
  }
  WOBBLIX_SIMD_TARGET static Reg fmadd(Reg a, Reg b, Reg c) { return _mm512_fmadd_ps(a, b, c); }
  WOBBLIX_SIMD_TARGET static Reg set1(float v) { return _mm512_set1_ps(v); }
  // The masked forms: GCC 12 warns about the plain ones' undefined pass-through operand.
  WOBBLIX_SIMD_TARGET static Reg min(Reg a, Reg b) { return _mm512_mask_min_ps(a, 0xFFFF, a, b); }
  WOBBLIX_SIMD_TARGET static Reg max(Reg a, Reg b) { return _mm512_mask_max_ps(a, 0xFFFF, a, b); }
};

}  // namespace
}  // namespace landmarker::kernels

#include "depthwise_rows.h"

namespace landmarker::kernels {

void depthwise_rows_avx512(const DepthwiseJob& job, int first, int count) { depthwise_rows_any(job, first, count); }

}  // namespace landmarker::kernels
#endif
