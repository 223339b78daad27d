#include "mirror_scaler.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <opencv2/imgproc.hpp>

#if defined(__x86_64__)
#include <emmintrin.h>
#include <tmmintrin.h>
#define WOBBLIX_X86 1
#endif

namespace {

using std::int16_t;
using std::int32_t;
using std::uint8_t;

// OpenCV's fixed point for bilinear 8-bit resizing: weights in 1/2048.
constexpr float kWeightScale = 2048.0f;

int16_t weight(float w) { return cv::saturate_cast<int16_t>(w * kWeightScale); }

// Where output coordinate `d` samples the source, as OpenCV computes it (in
// float after a double product, so the weights round exactly alike).
void sample(int d, double scale, int& s, float& f) {
  f = static_cast<float>((d + 0.5) * scale - 0.5);
  s = cvFloor(f);
  f -= static_cast<float>(s);
}

// One output byte from two horizontally scaled rows. This is the arithmetic of
// OpenCV's vector code, which drops 4 low bits before each 16-bit high multiply;
// its plain formula rounds differently and would not match.
uint8_t blend_rows(int32_t upper, int32_t lower, int32_t w_upper, int32_t w_lower) {
  const int32_t t = (((upper >> 4) * w_upper) >> 16) + (((lower >> 4) * w_lower) >> 16);
  return cv::saturate_cast<uint8_t>((t + 2) >> 2);
}

void swap_channels_portable(const uint8_t* bgr, uint8_t* rgb, int from, int bytes) {
  for (int i = from; i < bytes; i += 3) {
    rgb[i] = bgr[i + 2];
    rgb[i + 1] = bgr[i + 1];
    rgb[i + 2] = bgr[i];
  }
}

#ifdef WOBBLIX_X86
// Five pixels per 16-byte step; each store's last byte is rewritten by the next.
__attribute__((target("ssse3"))) int swap_channels_ssse3(const uint8_t* bgr, uint8_t* rgb, int bytes) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int i = 0;
  for (; i + 16 <= bytes; i += 15) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + i), _mm_shuffle_epi8(v, order));
  }
  return i;
}

// Output pixels x..x+4 are source pixels w-1-x down to w-5-x: one load that starts
// a byte before them, one shuffle per picture.
__attribute__((target("ssse3"))) int mirror_row_ssse3(const uint8_t* src, uint8_t* bgr, uint8_t* rgb, int width) {
  const __m128i as_bgr = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, 0);
  const __m128i as_rgb = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  int x = 0;
  for (; 3 * x + 16 <= 3 * width && width - 1 - x >= 5; x += 5) {
    const int lowest = width - 5 - x;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * lowest - 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgr + 3 * x), _mm_shuffle_epi8(v, as_bgr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * x), _mm_shuffle_epi8(v, as_rgb));
  }
  return x;
}

// Output pixels from `from` on, each from two neighbouring source pixels: one
// 8-byte load at the right-hand one (mirrored, it comes first in memory), the
// channels paired and widened by one shuffle, one multiply-add per pair.
__attribute__((target("ssse3"))) void scale_pairs_ssse3(const uint8_t* src, const MirrorScaler::Tap* taps, int from, int to,
                                                       int32_t* out) {
  const __m128i pair_up = _mm_setr_epi8(3, -1, 0, -1, 4, -1, 1, -1, 5, -1, 2, -1, -1, -1, -1, -1);
  for (int dx = from; dx < to; ++dx, out += 3) {
    const MirrorScaler::Tap& t = taps[dx];
    const __m128i both = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + t.first - 3));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.weights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_madd_epi16(_mm_shuffle_epi8(both, pair_up), w));
  }
}
#endif

}  // namespace

MirrorScaler::MirrorScaler(Kernels kernels) : opencv_(kernels == Kernels::OpenCv), simd_(false), ssse3_(false) {
#ifdef WOBBLIX_X86
  simd_ = kernels == Kernels::Best || kernels == Kernels::Sse2;
  ssse3_ = kernels == Kernels::Best && __builtin_cpu_supports("ssse3");
#else
  opencv_ = opencv_ || kernels == Kernels::Best;
#endif
}

void MirrorScaler::run(const cv::Mat& crop, cv::Size size, cv::Mat& bgr, cv::Mat& rgb) {
  if (crop.type() != CV_8UC3 || crop.empty() || size.width <= 0 || size.height <= 0) {
    throw std::invalid_argument("MirrorScaler::run: needs a non-empty 8-bit BGR picture and a positive size, got type " +
                                std::to_string(crop.type()) + " " + std::to_string(crop.cols) + "x" +
                                std::to_string(crop.rows) + " to " + std::to_string(size.width) + "x" +
                                std::to_string(size.height));
  }
  if (opencv_) {
    cv::flip(crop, crop.size() == size ? bgr : mirrored_, 1);
    if (crop.size() != size) cv::resize(mirrored_, bgr, size, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return;
  }
  bgr.create(size, CV_8UC3);
  rgb.create(size, CV_8UC3);
  if (crop.size() == size) {
    mirror_rows(crop, bgr, rgb);
    return;
  }
  if (crop.size() != from_ || size != to_) plan(crop.size(), size);
  scale_rows(crop, bgr, rgb);
}

void MirrorScaler::plan(cv::Size from, cv::Size to) {
  from_ = from;
  to_ = to;
  const int sw = from.width;
  const double scale_x = 1.0 / (static_cast<double>(to.width) / sw);
  const double scale_y = 1.0 / (static_cast<double>(to.height) / from.height);

  taps_.resize(static_cast<std::size_t>(to.width));
  first_wide_tap_ = to.width;
  pair_from_ = pair_to_ = 0;
  for (int dx = to.width - 1; dx >= 0; --dx) {
    int sx = 0;
    float fx = 0;
    sample(dx, scale_x, sx, fx);
    // Outside the picture the edge pixel counts alone.
    if (sx < 0) sx = 0, fx = 0;
    if (sx >= sw - 1) sx = sw - 1, fx = 0;
    const int16_t w0 = weight(1.0f - fx);
    const int16_t w1 = weight(fx);
    // Mirrored: column sx of the mirrored crop is column sw-1-sx of the crop.
    const int left = sw - 1 - sx;
    const int right = sw - 1 - std::min(sx + 1, sw - 1);
    taps_[dx] = {3 * left, 3 * right, {w0, w1, w0, w1, w0, w1, 0, 0}};
    // Source columns fall as dx rises, so the taps that may read 8 bytes form a tail,
    // and those that may read them from their neighbour a middle stretch.
    if (std::max(left, right) <= sw - 3) first_wide_tap_ = dx;
    if (right == left - 1 && left >= 1 && left <= sw - 2) {
      pair_from_ = dx;
      if (pair_to_ <= dx) pair_to_ = dx + 1;
    }
  }

  row_of_.resize(static_cast<std::size_t>(to.height));
  row_weights_.resize(2 * static_cast<std::size_t>(to.height));
  for (int dy = 0; dy < to.height; ++dy) {
    int sy = 0;
    float fy = 0;
    sample(dy, scale_y, sy, fy);
    row_of_[dy] = sy;  // clamped when read; the weights stay as they are, as OpenCV's do
    row_weights_[2 * dy] = weight(1.0f - fy);
    row_weights_[2 * dy + 1] = weight(fy);
  }
  for (auto& row : rows_) row.assign(3 * static_cast<std::size_t>(to.width) + 4, 0);
}

void MirrorScaler::mirror_rows(const cv::Mat& crop, cv::Mat& bgr, cv::Mat& rgb) const {
  const int w = crop.cols;
  for (int y = 0; y < crop.rows; ++y) {
    const uint8_t* src = crop.ptr<uint8_t>(y);
    uint8_t* b = bgr.ptr<uint8_t>(y);
    uint8_t* r = rgb.ptr<uint8_t>(y);
    int x = 0;
#ifdef WOBBLIX_X86
    if (ssse3_) x = mirror_row_ssse3(src, b, r, w);
#endif
    for (; x < w; ++x) {
      const uint8_t* p = src + 3 * (w - 1 - x);
      b[3 * x] = p[0];
      b[3 * x + 1] = p[1];
      b[3 * x + 2] = p[2];
      r[3 * x] = p[2];
      r[3 * x + 1] = p[1];
      r[3 * x + 2] = p[0];
    }
  }
}

void MirrorScaler::scale_row(const uint8_t* src, int32_t* out) const {
  auto plain = [&](int from, int to) {
    for (int dx = from; dx < to; ++dx) {
      const Tap& t = taps_[dx];
      const uint8_t* p = src + t.first;
      const uint8_t* q = src + t.second;
      const int32_t w0 = t.weights[0];
      const int32_t w1 = t.weights[1];
      int32_t* o = out + 3 * dx;
      o[0] = p[0] * w0 + q[0] * w1;
      o[1] = p[1] * w0 + q[1] * w1;
      o[2] = p[2] * w0 + q[2] * w1;
    }
  };
#ifdef WOBBLIX_X86
  if (ssse3_ && pair_from_ < pair_to_) {
    plain(0, pair_from_);
    scale_pairs_ssse3(src, taps_.data(), pair_from_, pair_to_, out + 3 * pair_from_);
    plain(pair_to_, to_.width);  // after the pairs: their last store spills into this slot
    return;
  }
  if (simd_) {
    plain(0, first_wide_tap_);
    // Both pixels' bytes interleaved, widened, then one multiply-add per channel
    // pair; the fourth lane lands in the next pixel's slot (or the slack).
    const __m128i zero = _mm_setzero_si128();
    for (int dx = first_wide_tap_; dx < to_.width; ++dx) {
      const Tap& t = taps_[dx];
      const __m128i p = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + t.first));
      const __m128i q = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + t.second));
      const __m128i pairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(p, q), zero);
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.weights));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * dx), _mm_madd_epi16(pairs, w));
    }
    return;
  }
#endif
  plain(0, to_.width);
}

void MirrorScaler::scale_rows(const cv::Mat& crop, cv::Mat& bgr, cv::Mat& rgb) {
  row_in_[0] = row_in_[1] = -1;  // a new crop: nothing cached is valid
  // A scaled source row, computed once for the (at most two) output rows that use it.
  auto fetch = [&](int row, int keep) -> const int32_t* {
    for (int slot = 0; slot < 2; ++slot) {
      if (row_in_[slot] == row) return rows_[slot].data();
    }
    const int slot = row_in_[0] == keep ? 1 : 0;
    scale_row(crop.ptr<uint8_t>(row), rows_[slot].data());
    row_in_[slot] = row;
    return rows_[slot].data();
  };
  const int last_row = from_.height - 1;
  const int bytes = 3 * to_.width;
  for (int dy = 0; dy < to_.height; ++dy) {
    const int upper_row = std::clamp(row_of_[dy], 0, last_row);
    const int lower_row = std::clamp(row_of_[dy] + 1, 0, last_row);
    const int32_t* upper = fetch(upper_row, -1);
    const int32_t* lower = fetch(lower_row, upper_row);
    const int16_t wu = row_weights_[2 * dy];
    const int16_t wl = row_weights_[2 * dy + 1];
    uint8_t* b = bgr.ptr<uint8_t>(dy);
    int x = 0;
#ifdef WOBBLIX_X86
    if (simd_) {
      const __m128i vu = _mm_set1_epi16(wu);
      const __m128i vl = _mm_set1_epi16(wl);
      const __m128i two = _mm_set1_epi16(2);
      auto half = [&](int at) {
        auto load = [](const int32_t* p) {
          return _mm_packs_epi32(_mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 4),
                                 _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4)), 4));
        };
        const __m128i t = _mm_add_epi16(_mm_mulhi_epi16(load(upper + at), vu), _mm_mulhi_epi16(load(lower + at), vl));
        return _mm_srai_epi16(_mm_adds_epi16(t, two), 2);
      };
      for (; x + 16 <= bytes; x += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + x), _mm_packus_epi16(half(x), half(x + 8)));
      }
    }
#endif
    for (; x < bytes; ++x) b[x] = blend_rows(upper[x], lower[x], wu, wl);

    uint8_t* r = rgb.ptr<uint8_t>(dy);
    int done = 0;
#ifdef WOBBLIX_X86
    if (ssse3_) done = swap_channels_ssse3(b, r, bytes);
#endif
    swap_channels_portable(b, r, done, bytes);
  }
}
