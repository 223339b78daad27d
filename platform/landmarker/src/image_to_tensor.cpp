#include "landmarker/image_to_tensor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WOBBLIX_CROP_AVX2 1
#endif

#include "landmarker/pose_landmarker.h"

namespace landmarker {

namespace {

// The sampler reproduces OpenCV's 8-bit bilinear warp bit for bit, so the models see
// the same tensor as with warpAffine: coordinates in 1/1024 pixel, rounded to the
// 1/32-pixel step, integer weights, the 8-bit result rounded before scaling.
constexpr int kCoordBits = 10;
constexpr int kStepBits = 5;
constexpr int kStep = 1 << kStepBits;
constexpr int kRoundDelta = (1 << kCoordBits) / kStep / 2;
constexpr int kWeightBits = 2 * kStepBits;
// Keeps row start + column offset inside int for any matrix; far beyond any picture.
constexpr double kCoordLimit = 1 << 29;
constexpr int kChunk = 256;

int fixed_coord(double v) {
  return static_cast<int>(std::lrint(std::clamp(v * (1 << kCoordBits), -kCoordLimit, kCoordLimit)));
}

struct Source {
  const std::uint8_t* data;
  std::ptrdiff_t step;
  int width, height;
  bool replicate;
};

struct Job {
  Source src;
  double m[6];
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

void sample_row_portable(const Job& job, const int* adelta, const int* bdelta, int X0, int Y0, int x_begin, int x_end,
                         float* out) {
  for (int x = x_begin; x < x_end; ++x) {
    const int X = (X0 + adelta[x - x_begin]) >> (kCoordBits - kStepBits);
    const int Y = (Y0 + bdelta[x - x_begin]) >> (kCoordBits - kStepBits);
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

// Eight pixels per step. Where all four taps of all eight lie in the picture, one 8-byte
// load per row and pixel fetches both taps; elsewhere 32-bit gathers fetch each corner
// with clamped coordinates. madd pairs the left and right taps of a row per channel.
WOBBLIX_AVX2 int sample_row_avx2(const Job& job, const int* adelta, const int* bdelta, int X0, int Y0, int x_begin,
                                 int x_end, float* out) {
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
  const __m256i v_X0 = _mm256_set1_epi32(X0), v_Y0 = _mm256_set1_epi32(Y0);
  const __m256 v_scale = _mm256_set1_ps(job.scale), v_offset = _mm256_set1_ps(job.offset);
  alignas(32) static const std::int32_t in_order[3][8] = {{0, 0, 0, 1, 1, 1, 2, 2}, {2, 3, 3, 3, 4, 4, 4, 5},
                                                         {5, 5, 6, 6, 6, 7, 7, 7}};
  alignas(32) static const std::int32_t swizzled[3][8] = {{0, 0, 0, 1, 1, 1, 4, 4}, {4, 5, 5, 5, 2, 2, 2, 3},
                                                         {3, 3, 6, 6, 6, 7, 7, 7}};
  // Row loads leave pixel p in lane pos(p) = 0 1 4 5 2 3 6 7.
  const __m256i swizzle = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  alignas(32) int off[8];

  int x = x_begin;
  for (; x + 8 <= x_end; x += 8) {
    const __m256i X = _mm256_srai_epi32(
        _mm256_add_epi32(v_X0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adelta + (x - x_begin)))),
        kCoordBits - kStepBits);
    const __m256i Y = _mm256_srai_epi32(
        _mm256_add_epi32(v_Y0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bdelta + (x - x_begin)))),
        kCoordBits - kStepBits);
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

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}

#endif

void sample(const Job& job, bool allow_simd) {
  const Source& s = job.src;
  bool simd = false;
#ifdef WOBBLIX_CROP_AVX2
  // Gathers use int offsets and read 4 bytes: a picture too big or too small for that
  // takes the portable path.
  const double extent = static_cast<double>(s.height - 1) * static_cast<double>(s.step) + 3.0 * s.width;
  simd = allow_simd && has_avx2() && extent >= 4 && extent < 2147483647.0 && s.step < (1 << 30);
#endif
  std::array<int, kChunk> adelta{}, bdelta{};
  for (int x_begin = 0; x_begin < job.out_w; x_begin += kChunk) {
    const int x_end = std::min(job.out_w, x_begin + kChunk);
    for (int x = x_begin; x < x_end; ++x) {
      adelta[x - x_begin] = fixed_coord(job.m[0] * x);
      bdelta[x - x_begin] = fixed_coord(job.m[3] * x);
    }
    for (int y = 0; y < job.out_h; ++y) {
      const int X0 = fixed_coord(job.m[1] * y + job.m[2]) + kRoundDelta;
      const int Y0 = fixed_coord(job.m[4] * y + job.m[5]) + kRoundDelta;
      float* row = job.dst + static_cast<std::ptrdiff_t>(y) * job.out_w * 3;
      int x = x_begin;
#ifdef WOBBLIX_CROP_AVX2
      if (simd) x = sample_row_avx2(job, adelta.data(), bdelta.data(), X0, Y0, x_begin, x_end, row);
#endif
      // The portable path indexes its deltas from x_begin: shift them for a tail.
      sample_row_portable(job, adelta.data() + (x - x_begin), bdelta.data() + (x - x_begin), X0, Y0, x, x_end, row);
    }
  }
}

}  // namespace

PixelRoi to_pixel_roi(const NormRect& rect, int image_width, int image_height) {
  return {rect.x_center * image_width, rect.y_center * image_height, rect.width * image_width,
          rect.height * image_height, rect.rotation};
}

cv::Matx23d roi_sampling_matrix(const PixelRoi& roi, cv::Size out) {
  const double c = std::cos(static_cast<double>(roi.rotation));
  const double s = std::sin(static_cast<double>(roi.rotation));
  const double w = roi.width, h = roi.height;
  const double sx = w / out.width, sy = h / out.height;
  return {c * sx, -s * sy, roi.x_center - c * w / 2 + s * h / 2,
          s * sx, c * sy,  roi.y_center - s * w / 2 - c * h / 2};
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
  Job job{};
  job.src = {image.data, static_cast<std::ptrdiff_t>(image.step[0]), image.cols, image.rows,
             border_mode == cv::BORDER_REPLICATE};
  const cv::Matx23d m = roi_sampling_matrix(roi, out);
  std::copy(m.val, m.val + 6, job.m);
  job.scale = static_cast<float>((hi - lo) / 255.0);
  job.offset = lo;
  for (int v = 0; v < 256; ++v) job.value[static_cast<std::size_t>(v)] = std::fma(static_cast<float>(v), job.scale, job.offset);
  job.dst = dst.data();
  job.out_w = out.width;
  job.out_h = out.height;
  sample(job, path == CropPath::Fastest);
}

}  // namespace landmarker
