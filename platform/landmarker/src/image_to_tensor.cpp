#include "landmarker/image_to_tensor.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WOBBLIX_CROP_AVX2 1
#endif

#include <opencv2/imgproc.hpp>

#include "landmarker/kernels/simd_path.h"
#include "landmarker/pose_landmarker.h"

namespace landmarker {

namespace {

// The sampler reproduces OpenCV's 8-bit bilinear warpPerspective bit for bit, the warp
// the reference landmarker crops with: each output pixel's source position computed in
// double from its column block's first column, rounded to the 1/32-pixel step, integer
// weights, the 8-bit result rounded before scaling. The model is sensitive enough on
// hard frames that warpAffine's coarser rounding shows in tracked landmarks.
constexpr int kStepBits = 5;
constexpr int kStep = 1 << kStepBits;
constexpr int kWeightBits = 2 * kStepBits;
// warpPerspective maps blocks of up to 1024 pixels, at most 16 rows high.
constexpr int kBlockPixels = 1024;
constexpr int kBlockRows = 16;

struct Source {
  const std::uint8_t* data;
  std::ptrdiff_t step;
  int width, height;
  bool replicate;
};

struct Job {
  Source src;
  double m[9];
  float scale, offset;
  std::array<float, 256> value;  // scale * v + offset, rounded once as the FMA path does
  float* dst;
  int out_w, out_h;
};

int clamp_short(int v) { return std::clamp(v, -32768, 32767); }

// One output pixel from its fixed-point source position.
void sample_pixel(const Source& s, int X, int Y, const std::array<float, 256>& value, float* out) {
  const int sx = clamp_short(X >> kStepBits), sy = clamp_short(Y >> kStepBits);
  const int fx = X & (kStep - 1), fy = Y & (kStep - 1);
  const int xs[2] = {sx, sx + 1}, ys[2] = {sy, sy + 1};
  const int wx[2] = {kStep - fx, fx}, wy[2] = {kStep - fy, fy};
  int acc[3] = {0, 0, 0};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      int x = xs[i], y = ys[j];
      if (s.replicate) {
        x = std::clamp(x, 0, s.width - 1);
        y = std::clamp(y, 0, s.height - 1);
      } else if (x < 0 || x >= s.width || y < 0 || y >= s.height) {
        continue;  // the zero border adds nothing
      }
      const std::uint8_t* p = s.data + y * s.step + x * 3;
      const int w = wx[i] * wy[j];
      for (int c = 0; c < 3; ++c) acc[c] += p[c] * w;
    }
  }
  for (int c = 0; c < 3; ++c) {
    const int v = (acc[c] + (1 << (kWeightBits - 1))) >> kWeightBits;
    out[c] = value[static_cast<std::size_t>(v)];
  }
}

// One coordinate as warpPerspective rounds it: clamped to int (a NaN lands on the
// top), then to nearest, ties to even. Adding and taking away 1.5 * 2^52 rounds so
// without a call into the maths library.
int step_coord(double v) {
  constexpr double kRound = 6755399441055744.0;
  const double clamped = std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), v));
  return static_cast<int>((clamped + kRound) - kRound);
}

// The source position (1/32 pixel) of pixel x1 of a block row that starts at (X0, Y0, W0).
void coord_at(const double* m, double X0, double Y0, double W0, int x1, int& X, int& Y) {
  double w = W0 + m[6] * x1;
  w = w != 0 ? kStep / w : 0;
  X = step_coord((X0 + m[0] * x1) * w);
  Y = step_coord((Y0 + m[3] * x1) * w);
}

void row_coords_portable(const double* m, double X0, double Y0, double W0, int begin, int n, int* X, int* Y) {
  for (int x1 = begin; x1 < n; ++x1) coord_at(m, X0, Y0, W0, x1, X[x1], Y[x1]);
}

void sample_row_portable(const Job& job, const int* Xs, const int* Ys, int n, float* out) {
  for (int x = 0; x < n; ++x) {
    const int X = Xs[x], Y = Ys[x];
    float* o = out + static_cast<std::ptrdiff_t>(x) * 3;
    const int sx = X >> kStepBits, sy = Y >> kStepBits;
    const Source& s = job.src;
    if (sx < 0 || sx >= s.width - 1 || sy < 0 || sy >= s.height - 1) {
      sample_pixel(s, X, Y, job.value, o);
      continue;
    }
    // All four taps inside: no clamping.
    const int fx = X & (kStep - 1), fy = Y & (kStep - 1);
    const int w00 = (kStep - fx) * (kStep - fy), w01 = fx * (kStep - fy), w10 = (kStep - fx) * fy, w11 = fx * fy;
    const std::uint8_t* p0 = s.data + sy * s.step + sx * 3;
    const std::uint8_t* p1 = p0 + s.step;
    for (int c = 0; c < 3; ++c) {
      const int acc = p0[c] * w00 + p0[c + 3] * w01 + p1[c] * w10 + p1[c + 3] * w11;
      o[c] = job.value[static_cast<std::size_t>((acc + (1 << (kWeightBits - 1))) >> kWeightBits)];
    }
  }
}

#ifdef WOBBLIX_CROP_AVX2

#define WOBBLIX_AVX2 __attribute__((target("avx2,fma")))

WOBBLIX_AVX2 inline __m256 to_float(__m256i acc, __m256 scale, __m256 offset) {
  const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(acc, _mm256_set1_epi32(1 << (kWeightBits - 1))), kWeightBits);
  return _mm256_fmadd_ps(_mm256_cvtepi32_ps(v), scale, offset);
}

// Four bytes at each offset; past `last` the read starts earlier and shifts back.
WOBBLIX_AVX2 inline __m256i fetch(const int* base, __m256i off, __m256i last) {
  const __m256i o = _mm256_min_epi32(off, last);
  const __m256i shift = _mm256_slli_epi32(_mm256_sub_epi32(off, o), 3);
  return _mm256_srlv_epi32(_mm256_i32gather_epi32(base, o, 1), shift);
}

// Channel c of the left tap in the low word, of the right tap in the high word.
template <int c>
WOBBLIX_AVX2 inline __m256i pair(__m256i l, __m256i r) {
  const __m256i lo = _mm256_and_si256(_mm256_srli_epi32(l, 8 * c), _mm256_set1_epi32(0xFF));
  const __m256i hi = _mm256_and_si256(c == 2 ? r : _mm256_slli_epi32(r, 16 - 8 * c), _mm256_set1_epi32(0xFF0000));
  return _mm256_or_si256(lo, hi);
}

// Planar channels -> interleaved pixels: 24 floats in three stores. idx[k] picks, for
// each store, which lane of the channel vectors holds the pixel of its lane.
WOBBLIX_AVX2 inline void store_interleaved(__m256 r, __m256 g, __m256 b, const __m256i* idx, float* o) {
  // lanes: r g b r g b r g | b r g b r g b r | g b r g b r g b
  __m256i i = _mm256_load_si256(idx);
  _mm256_storeu_ps(o, _mm256_blend_ps(_mm256_blend_ps(_mm256_permutevar8x32_ps(r, i), _mm256_permutevar8x32_ps(g, i),
                                                      0b10010010),
                                      _mm256_permutevar8x32_ps(b, i), 0b00100100));
  i = _mm256_load_si256(idx + 1);
  _mm256_storeu_ps(o + 8, _mm256_blend_ps(_mm256_blend_ps(_mm256_permutevar8x32_ps(r, i),
                                                          _mm256_permutevar8x32_ps(g, i), 0b00100100),
                                          _mm256_permutevar8x32_ps(b, i), 0b01001001));
  i = _mm256_load_si256(idx + 2);
  _mm256_storeu_ps(o + 16, _mm256_blend_ps(_mm256_blend_ps(_mm256_permutevar8x32_ps(r, i),
                                                           _mm256_permutevar8x32_ps(g, i), 0b01001001),
                                           _mm256_permutevar8x32_ps(b, i), 0b10010010));
}

// Both taps of a row for pixels a..d (8 bytes from the left tap) as 16-bit pairs of
// channel c; pixels land in lanes 0,1,4,5 (a, b, c, d = 0..3) or 2,3,6,7 (4..7).
template <int c, bool high>
WOBBLIX_AVX2 inline __m256i row_pairs(__m256i taps) {
  constexpr char z = -128;
  const __m256i lo = _mm256_setr_epi8(c, z, 3 + c, z, 8 + c, z, 11 + c, z, z, z, z, z, z, z, z, z,  //
                                      c, z, 3 + c, z, 8 + c, z, 11 + c, z, z, z, z, z, z, z, z, z);
  const __m256i hi = _mm256_setr_epi8(z, z, z, z, z, z, z, z, c, z, 3 + c, z, 8 + c, z, 11 + c, z,  //
                                      z, z, z, z, z, z, z, z, c, z, 3 + c, z, 8 + c, z, 11 + c, z);
  return _mm256_shuffle_epi8(taps, high ? hi : lo);
}

template <int c>
WOBBLIX_AVX2 inline __m256i channel_sum(__m256i t03, __m256i t47, __m256i b03, __m256i b47, __m256i w_top,
                                        __m256i w_bot) {
  const __m256i top = _mm256_or_si256(row_pairs<c, false>(t03), row_pairs<c, true>(t47));
  const __m256i bot = _mm256_or_si256(row_pairs<c, false>(b03), row_pairs<c, true>(b47));
  return _mm256_add_epi32(_mm256_madd_epi16(top, w_top), _mm256_madd_epi16(bot, w_bot));
}

WOBBLIX_AVX2 inline __m256i load_taps(const std::uint8_t* p, const int* off) {
  std::int64_t t[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&t[i], p + off[i], 8);
  return _mm256_setr_epi64x(t[0], t[1], t[2], t[3]);
}

// row_coords_portable four at a time, with the same operations in the same order.
WOBBLIX_AVX2 void row_coords_avx2(const double* m, double X0, double Y0, double W0, int n, int* X, int* Y) {
  const __m256d m0 = _mm256_set1_pd(m[0]), m3 = _mm256_set1_pd(m[3]), m6 = _mm256_set1_pd(m[6]);
  const __m256d x0 = _mm256_set1_pd(X0), y0 = _mm256_set1_pd(Y0), w0 = _mm256_set1_pd(W0);
  const __m256d step = _mm256_set1_pd(kStep), zero = _mm256_setzero_pd();
  const __m256d lo = _mm256_set1_pd(INT_MIN), hi = _mm256_set1_pd(INT_MAX);
  __m256d x1 = _mm256_setr_pd(0, 1, 2, 3);
  const __m256d four = _mm256_set1_pd(4);
  int i = 0;
  for (; i + 4 <= n; i += 4, x1 = _mm256_add_pd(x1, four)) {
    __m256d w = _mm256_add_pd(w0, _mm256_mul_pd(m6, x1));
    w = _mm256_andnot_pd(_mm256_cmp_pd(w, zero, _CMP_EQ_OQ), _mm256_div_pd(step, w));
    // min/max with the value first: a NaN gives the bound, as std::min/std::max do.
    const __m256d fx = _mm256_max_pd(_mm256_min_pd(_mm256_mul_pd(_mm256_add_pd(x0, _mm256_mul_pd(m0, x1)), w), hi), lo);
    const __m256d fy = _mm256_max_pd(_mm256_min_pd(_mm256_mul_pd(_mm256_add_pd(y0, _mm256_mul_pd(m3, x1)), w), hi), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(X + i), _mm256_cvtpd_epi32(fx));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Y + i), _mm256_cvtpd_epi32(fy));
  }
  row_coords_portable(m, X0, Y0, W0, i, n, X, Y);
}

// Eight pixels per step. Where all four taps of all eight lie in the picture, one 8-byte
// load per row and pixel fetches both taps; elsewhere 32-bit gathers fetch each corner
// with clamped coordinates. madd pairs the left and right taps of a row per channel.
WOBBLIX_AVX2 int sample_row_avx2(const Job& job, const int* Xs, const int* Ys, int n, float* out) {
  const Source& s = job.src;
  const auto* base = reinterpret_cast<const int*>(s.data);
  // The last pixel has no fourth byte after it: its gather reads one byte earlier.
  const int last = static_cast<int>((s.height - 1) * s.step) + 3 * s.width - 4;
  const __m256i v_last = _mm256_set1_epi32(last);
  const __m256i v_step = _mm256_set1_epi32(static_cast<int>(s.step));
  const __m256i v_three = _mm256_set1_epi32(3);
  const __m256i v_one = _mm256_set1_epi32(1);
  const __m256i v_zero = _mm256_setzero_si256();
  const __m256i v_wmax = _mm256_set1_epi32(s.width - 1), v_hmax = _mm256_set1_epi32(s.height - 1);
  // An 8-byte load from the left tap stays inside the row up to this column.
  const bool can_load_rows = s.width >= 3 && s.height >= 2;
  const __m256i v_wload = _mm256_set1_epi32(s.width - 2);
  const __m256i v_smin = _mm256_set1_epi32(-32768), v_smax = _mm256_set1_epi32(32767);
  const __m256i v_frac = _mm256_set1_epi32(kStep - 1), v_full = _mm256_set1_epi32(kStep);
  const __m256 v_scale = _mm256_set1_ps(job.scale), v_offset = _mm256_set1_ps(job.offset);
  alignas(32) static const std::int32_t in_order[3][8] = {{0, 0, 0, 1, 1, 1, 2, 2}, {2, 3, 3, 3, 4, 4, 4, 5},
                                                         {5, 5, 6, 6, 6, 7, 7, 7}};
  alignas(32) static const std::int32_t swizzled[3][8] = {{0, 0, 0, 1, 1, 1, 4, 4}, {4, 5, 5, 5, 2, 2, 2, 3},
                                                         {3, 3, 6, 6, 6, 7, 7, 7}};
  // Row loads leave pixel p in lane pos(p) = 0 1 4 5 2 3 6 7.
  const __m256i swizzle = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  alignas(32) int off[8];

  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Xs + x));
    const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Ys + x));
    const __m256i sx = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(X, kStepBits), v_smin), v_smax);
    const __m256i sy = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(Y, kStepBits), v_smin), v_smax);
    const __m256i fx = _mm256_and_si256(X, v_frac), fy = _mm256_and_si256(Y, v_frac);
    const __m256i sx1 = _mm256_add_epi32(sx, v_one), sy1 = _mm256_add_epi32(sy, v_one);
    const __m256i cx0 = _mm256_min_epi32(_mm256_max_epi32(sx, v_zero), v_wmax);
    const __m256i cx1 = _mm256_min_epi32(_mm256_max_epi32(sx1, v_zero), v_wmax);
    const __m256i cy0 = _mm256_min_epi32(_mm256_max_epi32(sy, v_zero), v_hmax);
    const __m256i cy1 = _mm256_min_epi32(_mm256_max_epi32(sy1, v_zero), v_hmax);
    const __m256i row0 = _mm256_mullo_epi32(cy0, v_step);
    const __m256i col0 = _mm256_mullo_epi32(cx0, v_three);

    __m256i wx0 = _mm256_sub_epi32(v_full, fx), wx1 = fx;
    __m256i wy0 = _mm256_sub_epi32(v_full, fy), wy1 = fy;
    float* o = out + static_cast<std::ptrdiff_t>(x) * 3;

    const __m256i inside_x = _mm256_and_si256(_mm256_cmpeq_epi32(sx, cx0), _mm256_cmpgt_epi32(v_wload, sx));
    const __m256i inside_y = _mm256_and_si256(_mm256_cmpeq_epi32(sy, cy0), _mm256_cmpeq_epi32(sy1, cy1));
    if (can_load_rows && _mm256_movemask_epi8(_mm256_and_si256(inside_x, inside_y)) == -1) {
      const __m256i w_top = _mm256_permutevar8x32_epi32(
          _mm256_or_si256(_mm256_mullo_epi16(wx0, wy0), _mm256_slli_epi32(_mm256_mullo_epi16(wx1, wy0), 16)), swizzle);
      const __m256i w_bot = _mm256_permutevar8x32_epi32(
          _mm256_or_si256(_mm256_mullo_epi16(wx0, wy1), _mm256_slli_epi32(_mm256_mullo_epi16(wx1, wy1), 16)), swizzle);
      _mm256_store_si256(reinterpret_cast<__m256i*>(off), _mm256_add_epi32(row0, col0));
      const __m256i t03 = load_taps(s.data, off), t47 = load_taps(s.data, off + 4);
      const __m256i b03 = load_taps(s.data + s.step, off), b47 = load_taps(s.data + s.step, off + 4);
      const __m256 ch[3] = {to_float(channel_sum<0>(t03, t47, b03, b47, w_top, w_bot), v_scale, v_offset),
                            to_float(channel_sum<1>(t03, t47, b03, b47, w_top, w_bot), v_scale, v_offset),
                            to_float(channel_sum<2>(t03, t47, b03, b47, w_top, w_bot), v_scale, v_offset)};
      store_interleaved(ch[0], ch[1], ch[2], reinterpret_cast<const __m256i*>(swizzled), o);
      continue;
    }

    if (!s.replicate) {  // taps off the picture read the zero border
      wx0 = _mm256_and_si256(wx0, _mm256_cmpeq_epi32(sx, cx0));
      wx1 = _mm256_and_si256(wx1, _mm256_cmpeq_epi32(sx1, cx1));
      wy0 = _mm256_and_si256(wy0, _mm256_cmpeq_epi32(sy, cy0));
      wy1 = _mm256_and_si256(wy1, _mm256_cmpeq_epi32(sy1, cy1));
    }
    const __m256i w_top = _mm256_or_si256(_mm256_mullo_epi16(wx0, wy0), _mm256_slli_epi32(_mm256_mullo_epi16(wx1, wy0), 16));
    const __m256i w_bot = _mm256_or_si256(_mm256_mullo_epi16(wx0, wy1), _mm256_slli_epi32(_mm256_mullo_epi16(wx1, wy1), 16));
    const __m256i row1 = _mm256_mullo_epi32(cy1, v_step);
    const __m256i col1 = _mm256_mullo_epi32(cx1, v_three);
    const __m256i tl = fetch(base, _mm256_add_epi32(row0, col0), v_last);
    const __m256i tr = fetch(base, _mm256_add_epi32(row0, col1), v_last);
    const __m256i bl = fetch(base, _mm256_add_epi32(row1, col0), v_last);
    const __m256i br = fetch(base, _mm256_add_epi32(row1, col1), v_last);
    const __m256 ch[3] = {
        to_float(_mm256_add_epi32(_mm256_madd_epi16(pair<0>(tl, tr), w_top), _mm256_madd_epi16(pair<0>(bl, br), w_bot)),
                 v_scale, v_offset),
        to_float(_mm256_add_epi32(_mm256_madd_epi16(pair<1>(tl, tr), w_top), _mm256_madd_epi16(pair<1>(bl, br), w_bot)),
                 v_scale, v_offset),
        to_float(_mm256_add_epi32(_mm256_madd_epi16(pair<2>(tl, tr), w_top), _mm256_madd_epi16(pair<2>(bl, br), w_bot)),
                 v_scale, v_offset)};
    store_interleaved(ch[0], ch[1], ch[2], reinterpret_cast<const __m256i*>(in_order), o);
  }
  return x;
}

bool simd_fits(const Source& s) {
  // Gathers use int offsets and read 4 bytes: a picture too big or too small for that
  // takes another path.
  const double extent = static_cast<double>(s.height - 1) * static_cast<double>(s.step) + 3.0 * s.width;
  return extent >= 4 && extent < 2147483647.0 && s.step < (1 << 30);
}

#endif

void sample(const Job& job, bool simd) {
  const int block_w = std::min(kBlockPixels / std::min(kBlockRows, job.out_h), job.out_w);
  std::vector<int> X(static_cast<std::size_t>(job.out_w)), Y(X.size());
  const double* m = job.m;
  for (int y = 0; y < job.out_h; ++y) {
    // Positions block by block, each from its block's first column; then the whole row.
    for (int bx = 0; bx < job.out_w; bx += block_w) {
      const int n = std::min(block_w, job.out_w - bx);
      const double X0 = m[0] * bx + m[1] * y + m[2];
      const double Y0 = m[3] * bx + m[4] * y + m[5];
      const double W0 = m[6] * bx + m[7] * y + m[8];
#ifdef WOBBLIX_CROP_AVX2
      if (simd) {
        row_coords_avx2(m, X0, Y0, W0, n, X.data() + bx, Y.data() + bx);
        continue;
      }
#endif
      row_coords_portable(m, X0, Y0, W0, 0, n, X.data() + bx, Y.data() + bx);
    }
    float* row = job.dst + static_cast<std::ptrdiff_t>(y) * job.out_w * 3;
    int x = 0;
#ifdef WOBBLIX_CROP_AVX2
    if (simd) x = sample_row_avx2(job, X.data(), Y.data(), job.out_w, row);
#endif
    sample_row_portable(job, X.data() + x, Y.data() + x, job.out_w - x, row + static_cast<std::ptrdiff_t>(x) * 3);
  }
}

#ifdef __SSE2__
// Two pixels' positions as row_coords_portable computes them, each as 16-bit x, y in
// the low half and the fractions in the high half.
inline __m128i coords_sse2(__m128d x1, __m128d m0, __m128d m3, __m128d m6, __m128d x0, __m128d y0, __m128d w0) {
  const __m128d step = _mm_set1_pd(kStep), zero = _mm_setzero_pd();
  const __m128d lo = _mm_set1_pd(INT_MIN), hi = _mm_set1_pd(INT_MAX);
  __m128d w = _mm_add_pd(w0, _mm_mul_pd(m6, x1));
  w = _mm_andnot_pd(_mm_cmpeq_pd(w, zero), _mm_div_pd(step, w));
  const __m128d fx = _mm_max_pd(_mm_min_pd(_mm_mul_pd(_mm_add_pd(x0, _mm_mul_pd(m0, x1)), w), hi), lo);
  const __m128d fy = _mm_max_pd(_mm_min_pd(_mm_mul_pd(_mm_add_pd(y0, _mm_mul_pd(m3, x1)), w), hi), lo);
  return _mm_unpacklo_epi32(_mm_cvtpd_epi32(fx), _mm_cvtpd_epi32(fy));  // X0 Y0 X1 Y1
}
#endif

// A row of the remap maps: 16-bit source pixel pairs (saturated as OpenCV does) and
// fraction indices, four pixels at a time where there is SSE2.
void row_maps(const double* m, double X0, double Y0, double W0, int n, std::int16_t* xy, std::uint16_t* frac) {
  int i = 0;
#ifdef __SSE2__
  const __m128d m0 = _mm_set1_pd(m[0]), m3 = _mm_set1_pd(m[3]), m6 = _mm_set1_pd(m[6]);
  const __m128d x0 = _mm_set1_pd(X0), y0 = _mm_set1_pd(Y0), w0 = _mm_set1_pd(W0);
  const __m128i low = _mm_set1_epi32(kStep - 1);
  __m128d x1 = _mm_setr_pd(0, 1);
  const __m128d two = _mm_set1_pd(2);
  for (; i + 4 <= n; i += 4) {
    const __m128i a = coords_sse2(x1, m0, m3, m6, x0, y0, w0);
    x1 = _mm_add_pd(x1, two);
    const __m128i b = coords_sse2(x1, m0, m3, m6, x0, y0, w0);
    x1 = _mm_add_pd(x1, two);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(xy + 2 * i),
                     _mm_packs_epi32(_mm_srai_epi32(a, kStepBits), _mm_srai_epi32(b, kStepBits)));
    // Per pixel (Y & 31) * 32 + (X & 31), from the X, Y pairs.
    const __m128i fa = _mm_and_si128(a, low), fb = _mm_and_si128(b, low);
    const __m128i ya = _mm_srli_epi64(fa, 32), yb = _mm_srli_epi64(fb, 32);
    const __m128i va = _mm_add_epi32(_mm_slli_epi32(ya, kStepBits), fa);  // lanes 0, 2
    const __m128i vb = _mm_add_epi32(_mm_slli_epi32(yb, kStepBits), fb);
    const __m128i v = _mm_unpacklo_epi64(_mm_shuffle_epi32(va, _MM_SHUFFLE(3, 3, 2, 0)),
                                         _mm_shuffle_epi32(vb, _MM_SHUFFLE(3, 3, 2, 0)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(frac + i), _mm_packs_epi32(v, v));
  }
#endif
  for (; i < n; ++i) {
    int X = 0, Y = 0;
    coord_at(m, X0, Y0, W0, i, X, Y);
    xy[2 * i] = static_cast<std::int16_t>(clamp_short(X >> kStepBits));
    xy[2 * i + 1] = static_cast<std::int16_t>(clamp_short(Y >> kStepBits));
    frac[i] = static_cast<std::uint16_t>((Y & (kStep - 1)) * kStep + (X & (kStep - 1)));
  }
}

// Without AVX2: our own source positions, in OpenCV's fixed-point map format, sampled
// by OpenCV's remap (vectorised for SSE) and scaled by convertTo. This is what
// warpPerspective does inside, with faster positions.
void remap_crop(const cv::Mat& image, const double* m, cv::Size out, int border_mode, float lo, float hi,
                float* dst) {
  const int block_w = std::min(kBlockPixels / std::min(kBlockRows, out.height), out.width);
  cv::Mat xy(out, CV_16SC2), frac(out, CV_16UC1);
  for (int bx = 0; bx < out.width; bx += block_w) {
    const int n = std::min(block_w, out.width - bx);
    for (int y = 0; y < out.height; ++y) {
      const double X0 = m[0] * bx + m[1] * y + m[2];
      const double Y0 = m[3] * bx + m[4] * y + m[5];
      const double W0 = m[6] * bx + m[7] * y + m[8];
      row_maps(m, X0, Y0, W0, n, xy.ptr<std::int16_t>(y) + static_cast<std::ptrdiff_t>(bx) * 2,
               frac.ptr<std::uint16_t>(y) + bx);
    }
  }
  cv::Mat warped;
  cv::remap(image, warped, xy, frac, cv::INTER_LINEAR, border_mode, cv::Scalar::all(0));
  cv::Mat tensor(out, CV_32FC3, dst);
  warped.convertTo(tensor, CV_32F, (hi - lo) / 255.0, lo);
}

}  // namespace

PixelRoi to_pixel_roi(const NormRect& rect, int image_width, int image_height) {
  return {rect.x_center * image_width, rect.y_center * image_height, rect.width * image_width,
          rect.height * image_height, rect.rotation};
}

cv::Matx33d roi_sampling_matrix(const PixelRoi& roi, cv::Size out) {
  // The angle goes through float degrees, and the corners are float, as the reference
  // computes them: its crop must match ours to the last rounding step.
  const auto degrees = static_cast<float>(static_cast<double>(roi.rotation * 180.0f) / std::numbers::pi);
  const cv::RotatedRect rect({roi.x_center, roi.y_center}, {roi.width, roi.height}, degrees);
  cv::Point2f corners[4];
  rect.points(corners);
  const auto w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  const cv::Point2f targets[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
  cv::Mat m = cv::getPerspectiveTransform(corners, targets);
  cv::invert(m, m);  // as warpPerspective does; a degenerate region gives all zeros
  return cv::Matx33d(m);
}

void roi_to_tensor(const cv::Mat& image, const PixelRoi& roi, cv::Size out, int border_mode, float lo, float hi,
                   std::span<float> dst, CropPath path) {
  const auto needed = static_cast<std::size_t>(std::max(out.area(), 0)) * 3;
  if (dst.size() != needed) {
    throw LandmarkerError("roi_to_tensor: tensor holds " + std::to_string(dst.size()) + " values, " +
                          std::to_string(needed) + " needed");
  }
  if (image.type() != CV_8UC3 || image.dims != 2 || image.empty()) {
    throw LandmarkerError("roi_to_tensor: picture must be non-empty 8-bit with 3 channels, got type " +
                          std::to_string(image.type()));
  }
  if (border_mode != cv::BORDER_CONSTANT && border_mode != cv::BORDER_REPLICATE) {
    throw LandmarkerError("roi_to_tensor: border mode " + std::to_string(border_mode) + " is not supported");
  }
  if (out.width <= 0 || out.height <= 0) return;
  const cv::Matx33d m = roi_sampling_matrix(roi, out);
  Job job{};
  job.src = {image.data, static_cast<std::ptrdiff_t>(image.step[0]), image.cols, image.rows,
             border_mode == cv::BORDER_REPLICATE};
  bool simd = false;
#ifdef WOBBLIX_CROP_AVX2
  simd = kernels::cpu_supports(kernels::SimdPath::Avx2) && simd_fits(job.src);
#endif
  if (path == CropPath::Remap || (path == CropPath::Fastest && !simd)) {
    remap_crop(image, m.val, out, border_mode, lo, hi, dst.data());
    return;
  }
  std::copy(m.val, m.val + 9, job.m);
  job.scale = static_cast<float>((hi - lo) / 255.0);
  job.offset = lo;
  for (int v = 0; v < 256; ++v) job.value[static_cast<std::size_t>(v)] = std::fma(static_cast<float>(v), job.scale, job.offset);
  job.dst = dst.data();
  job.out_w = out.width;
  job.out_h = out.height;
  sample(job, simd && path == CropPath::Fastest);
}

}  // namespace landmarker
