// The blending kernels eight pixels at a time, for CPUs with AVX2. Same
// formulas and rounding as the portable kernels; only the lane count differs.
#include "blend.h"

#ifdef WOBBLIX_HAVE_AVX2_BLEND

#include <immintrin.h>

#define WOBBLIX_AVX2 __attribute__((target("avx2")))

namespace media::detail::avx2 {
namespace {

// x / 255 rounded, in 16-bit lanes, for x up to 255 * 255.
WOBBLIX_AVX2 inline __m256i div255_16(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

// The same in 32-bit lanes.
WOBBLIX_AVX2 inline __m256i div255_32(__m256i x) {
  x = _mm256_add_epi32(x, _mm256_set1_epi32(128));
  return _mm256_srli_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), 8);
}

// s * a + d * (255 - a), rounded to bytes, in 16-bit lanes.
WOBBLIX_AVX2 inline __m256i mix16(__m256i s16, __m256i d16, __m256i a) {
  const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  return div255_16(_mm256_add_epi16(_mm256_mullo_epi16(s16, a), _mm256_mullo_epi16(d16, inv)));
}

// Source over eight pixels of an opaque destination; `sa` holds the source
// alphas (whole-picture alpha applied) in 32-bit lanes.
WOBBLIX_AVX2 inline __m256i over8_onto_opaque(__m256i s, __m256i d, __m256i sa) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i a2 = _mm256_or_si256(sa, _mm256_slli_epi32(sa, 16));  // alpha in both halves
  const __m256i a_lo = _mm256_unpacklo_epi32(a2, a2), a_hi = _mm256_unpackhi_epi32(a2, a2);
  const __m256i lo = mix16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), a_lo);
  const __m256i hi = mix16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), a_hi);
  return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Source over eight pixels of any destination: the portable kernel's float
// formula with its remainder fix-up, eight lanes wide.
WOBBLIX_AVX2 inline __m256i over8(__m256i s, __m256i d, __m256i sa) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256 saf = _mm256_cvtepi32_ps(sa);
  const __m256 daf = _mm256_cvtepi32_ps(_mm256_srli_epi32(d, 24));
  const __m256 c255 = _mm256_set1_ps(255.0f);
  const __m256 ws = _mm256_mul_ps(saf, c255);
  const __m256 wd = _mm256_mul_ps(daf, _mm256_sub_ps(c255, saf));
  const __m256 oa = _mm256_add_ps(ws, wd);
  const __m256i oa_i = _mm256_cvttps_epi32(oa);
  const __m256 half = _mm256_cvtepi32_ps(_mm256_srai_epi32(oa_i, 1));
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 oa_zero = _mm256_cmp_ps(oa, _mm256_setzero_ps(), _CMP_EQ_OQ);
  const __m256 rcp = _mm256_div_ps(one, _mm256_blendv_ps(oa, one, oa_zero));  // oa is 0 only where sa is
  __m256i out = _mm256_slli_epi32(div255_32(oa_i), 24);
  for (int shift = 0; shift <= 16; shift += 8) {
    const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(s, shift), byte);
    const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, shift), byte);
    const __m256 n = _mm256_add_ps(
        _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sc), ws), _mm256_mul_ps(_mm256_cvtepi32_ps(dc), wd)),
        half);
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(n, rcp));
    const __m256 r = _mm256_sub_ps(n, _mm256_mul_ps(_mm256_cvtepi32_ps(q), oa));
    q = _mm256_sub_epi32(q, _mm256_castps_si256(_mm256_cmp_ps(r, oa, _CMP_GE_OQ)));
    q = _mm256_add_epi32(q, _mm256_castps_si256(_mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_LT_OQ)));
    out = _mm256_or_si256(out, _mm256_slli_epi32(q, shift));
  }
  return _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sa, _mm256_setzero_si256()));
}

WOBBLIX_AVX2 inline __m256i load(const std::uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
WOBBLIX_AVX2 inline void store(std::uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

}  // namespace

WOBBLIX_AVX2 void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod) {
  const __m256i alpha_bits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i mod_v = _mm256_set1_epi32(mod);
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i s = load(src + i);
    const __m256i s_alpha = _mm256_and_si256(s, alpha_bits);
    // Sprites and trails are mostly empty or mostly solid: whole blocks of
    // either skip the per-pixel blend.
    if (_mm256_testz_si256(s_alpha, s_alpha)) continue;
    if (mod == 255 && _mm256_testc_si256(s_alpha, alpha_bits)) {
      store(dst + i, s);
      continue;
    }
    __m256i sa = _mm256_srli_epi32(s, 24);
    if (mod != 255) sa = div255_32(_mm256_mullo_epi16(sa, mod_v));  // products fit 16 bits
    const __m256i d = load(dst + i);
    if (_mm256_testc_si256(d, alpha_bits)) {
      store(dst + i, over8_onto_opaque(s, d, sa));
    } else {
      store(dst + i, over8(s, d, sa));
    }
  }
  portable::over_pixels(src + i, dst + i, width - i, mod);
}

WOBBLIX_AVX2 void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width) {
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= width; i += 8) {
    const __m256i s = load(src + i), d = load(dst + i);
    const __m256i lo = div255_16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero)));
    const __m256i hi = div255_16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero)));
    store(dst + i, _mm256_packus_epi16(lo, hi));
  }
  portable::multiply_pixels(src + i, dst + i, width - i);
}

}  // namespace media::detail::avx2

#endif
