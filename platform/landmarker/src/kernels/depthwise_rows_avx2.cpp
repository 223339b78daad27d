/*
 * Supplies an 8-lane AVX2 Vec to the row code in depthwise_rows.h and exports depthwise_rows_avx2,
 * which passes its arguments straight to depthwise_rows_any. Every Vec member carries the avx2,fma
 * target attribute, so the file builds without global AVX2 flags, but the entry point must only
 * run on CPUs with both features.
 */
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define WOBBLIX_SIMD_TARGET __attribute__((target("avx2,fma")))

namespace landmarker::kernels {
namespace {

struct Vec {
  using Reg = __m256;
  static constexpr int kLanes = 8;
  WOBBLIX_SIMD_TARGET static Reg load(const float* p) { return _mm256_loadu_ps(p); }
  // Lane i is enabled when n > i, so n = 3 reads lanes 0 to 2; masked lanes come back as zero and
  // their memory is not read.
  WOBBLIX_SIMD_TARGET static Reg load_first(const float* p, int n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_maskload_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane));
  }
  WOBBLIX_SIMD_TARGET static void store(float* p, Reg v) { _mm256_storeu_ps(p, v); }
  WOBBLIX_SIMD_TARGET static void store_first(float* p, Reg v, int n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    _mm256_maskstore_ps(p, _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane), v);
  }
  WOBBLIX_SIMD_TARGET static Reg fmadd(Reg a, Reg b, Reg c) { return _mm256_fmadd_ps(a, b, c); }
  WOBBLIX_SIMD_TARGET static Reg set1(float v) { return _mm256_set1_ps(v); }
  WOBBLIX_SIMD_TARGET static Reg min(Reg a, Reg b) { return _mm256_min_ps(a, b); }
  WOBBLIX_SIMD_TARGET static Reg max(Reg a, Reg b) { return _mm256_max_ps(a, b); }
};

}  // namespace
}  // namespace landmarker::kernels

#include "depthwise_rows.h"

namespace landmarker::kernels {

void depthwise_rows_avx2(const DepthwiseJob& job, int first, int count) { depthwise_rows_any(job, first, count); }

}  // namespace landmarker::kernels
#endif
