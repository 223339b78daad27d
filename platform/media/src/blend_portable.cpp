#include "blend.h"

#include <array>
#include <cstring>

namespace media::detail {
namespace {

// x / 255 rounded, for x up to 255 * 255 + 127 (two lanes at once when packed).
inline std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Source over for non-premultiplied pixels: the colour where the destination is
// transparent stays the source's own, not darkened toward the empty pixel.
// `sa` is the source alpha with the whole-picture alpha already applied.
[[gnu::always_inline]] inline std::uint32_t over(std::uint32_t s, std::uint32_t sa, std::uint32_t d) {
  if (sa == 0) return d;
  if (sa == 255) return s | 0xFF000000u;
  const std::uint32_t da = d >> 24;
  if (da == 0) return (s & 0x00FFFFFFu) | (sa << 24);
  const std::uint32_t inv = 255 - sa;
  if (da == 255) {
    // Red and blue in two 16-bit lanes of one word; green on its own.
    std::uint32_t rb = (s & 0xFF00FFu) * sa + (d & 0xFF00FFu) * inv + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    const std::uint32_t g = div255(((s >> 8) & 0xFF) * sa + ((d >> 8) & 0xFF) * inv);
    return 0xFF000000u | rb | (g << 8);
  }
  // Both translucent: each channel is (sc*sa*255 + dc*da*inv) / oa255, rounded
  // half up. One reciprocal serves all three: the numerator stays below 2^25, so
  // a double quotient is within 1e-13 of the true one, while a true fraction is
  // at least 1/65025 away from the next whole number; the 1e-7 nudge only lifts
  // exact quotients that the reciprocal left a hair low.
  const std::uint32_t ws = sa * 255, wd = da * inv;
  const std::uint32_t oa255 = ws + wd;  // output alpha, scaled by 255
  const std::uint32_t half = oa255 / 2;
  const double rcp = 1.0 / oa255;
  auto channel = [&](int shift) {
    const std::uint32_t n = ((s >> shift) & 0xFF) * ws + ((d >> shift) & 0xFF) * wd + half;
    return static_cast<std::uint32_t>(static_cast<double>(n) * rcp + 1e-7) << shift;
  };
  return (div255(oa255) << 24) | channel(16) | channel(8) | channel(0);
}

// Two pixels at a time in 16-bit lanes (plain SSE2 on x86-64). Only vector
// operations both GCC and clang take: no __builtin_shuffle.
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));

inline U16x8 div255(U16x8 x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Source over two pixels of an opaque destination: the same rounding as
// over()'s opaque case, which also holds at source alpha 0 and 255.
inline void over2_onto_opaque(const std::uint32_t* src, std::uint32_t* dst, std::uint16_t mod) {
  U8x8 s, d;
  std::memcpy(&s, src, sizeof s);
  std::memcpy(&d, dst, sizeof d);
  const U16x8 s16 = __builtin_convertvector(s, U16x8);
  U16x8 sa = __builtin_shufflevector(s16, s16, 3, 3, 3, 3, 7, 7, 7, 7);
  if (mod != 255) sa = div255(sa * mod);
  const U16x8 mixed = s16 * sa + __builtin_convertvector(d, U16x8) * (U16x8{} + 255 - sa);
  const U8x8 out = __builtin_convertvector(div255(mixed), U8x8);
  std::uint32_t px[2];
  std::memcpy(px, &out, sizeof px);
  dst[0] = px[0] | 0xFF000000u;
  dst[1] = px[1] | 0xFF000000u;
}

using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

inline F32x4 to_float(U32x4 v) {
  return __builtin_convertvector(__builtin_convertvector(v, I32x4), F32x4);  // small values: no sign
}

// Source over four pixels of any destination. `sa` holds the source alphas
// with the whole-picture alpha applied. One formula covers every case of
// over() but a clear source: (sc*sa*255 + dc*da*inv + oa255/2) / oa255 per
// channel, in float lanes, where numerator and quotient times divisor stay
// below 2^24 and so are exact. The reciprocal's quotient is then off by at most
// one, and the exact remainder puts it right.
inline void over4(const std::uint32_t* src, std::uint32_t* dst, U32x4 sa) {
  U32x4 s, d;
  std::memcpy(&s, src, sizeof s);
  std::memcpy(&d, dst, sizeof d);
  const F32x4 saf = to_float(sa), daf = to_float(d >> 24);
  const F32x4 ws = saf * 255, wd = daf * (255 - saf), oa = ws + wd;
  const I32x4 oa_i = __builtin_convertvector(oa, I32x4);
  const F32x4 half = __builtin_convertvector(oa_i >> 1, F32x4);
  const F32x4 rcp = 1.0f / (oa == 0 ? F32x4{} + 1 : oa);  // oa is 0 only where sa is
  U32x4 out = __builtin_convertvector(((oa_i + 128) + ((oa_i + 128) >> 8)) >> 8, U32x4) << 24;
#pragma GCC unroll 3
  for (int shift = 0; shift <= 16; shift += 8) {
    const F32x4 n = to_float((s >> shift) & 0xFF) * ws + to_float((d >> shift) & 0xFF) * wd + half;
    I32x4 q = __builtin_convertvector(n * rcp, I32x4);
    const F32x4 r = n - __builtin_convertvector(q, F32x4) * oa;
    q -= (r >= oa);  // comparisons give -1 where true
    q += (r < 0);
    out |= __builtin_convertvector(q, U32x4) << shift;
  }
  out = sa == 0 ? d : out;
  std::memcpy(dst, &out, sizeof out);
}

inline bool all_opaque(const std::uint32_t* p, int n) {
  std::uint32_t all = ~0u;
  for (int k = 0; k < n; ++k) all &= p[k];
  return (all >> 24) == 255;
}

constexpr int kBlock = 8;

// One block onto an opaque destination.
inline void block_onto_opaque(const std::uint32_t* src, std::uint32_t* dst, std::uint16_t mod) {
  for (int k = 0; k < kBlock; k += 2) over2_onto_opaque(src + k, dst + k, mod);
}

// Scans a block's alpha: all zero, all 255, or mixed.
enum class Coverage { Clear, Opaque, Mixed };
inline Coverage coverage(const std::uint32_t* s) {
  std::uint32_t any = 0, all = ~0u;
  for (int k = 0; k < kBlock; ++k) {
    any |= s[k];
    all &= s[k];
  }
  if ((any >> 24) == 0) return Coverage::Clear;
  if ((all >> 24) == 255) return Coverage::Opaque;
  return Coverage::Mixed;
}

}  // namespace

namespace portable {

void over_pixels(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod) {
  if (mod == 255) {
    for (int i = 0; i < width; ++i) dst[i] = over(src[i], src[i] >> 24, dst[i]);
    return;
  }
  for (int i = 0; i < width; ++i) dst[i] = over(src[i], div255((src[i] >> 24) * mod), dst[i]);
}

void over_row(const std::uint32_t* src, std::uint32_t* dst, int width, std::uint8_t mod) {
  if (width < kBlock) return over_pixels(src, dst, width, mod);
  int i = 0;
  if (mod == 255) {
    // Sprites and trails are mostly empty or mostly solid: whole blocks of
    // either skip the per-pixel blend.
    for (; i + kBlock <= width; i += kBlock) {
      switch (coverage(src + i)) {
        case Coverage::Clear:
          break;
        case Coverage::Opaque:
          std::memcpy(dst + i, src + i, kBlock * sizeof(std::uint32_t));
          break;
        case Coverage::Mixed:
          if (all_opaque(dst + i, kBlock)) {
            block_onto_opaque(src + i, dst + i, 255);
          } else {
            for (int k = i; k < i + kBlock; k += 4) {
              U32x4 s;
              std::memcpy(&s, src + k, sizeof s);
              over4(src + k, dst + k, s >> 24);
            }
          }
          break;
      }
    }
    return over_pixels(src + i, dst + i, width - i, mod);
  }
  std::array<std::uint8_t, 256> scaled;  // source alpha times the whole-picture alpha
  for (std::uint32_t a = 0; a < 256; ++a) scaled[a] = static_cast<std::uint8_t>(div255(a * mod));
  for (; i + kBlock <= width; i += kBlock) {
    if (coverage(src + i) == Coverage::Clear) continue;
    if (all_opaque(dst + i, kBlock)) {
      block_onto_opaque(src + i, dst + i, mod);
      continue;
    }
    for (int k = i; k < i + kBlock; k += 4) {
      over4(src + k, dst + k,
            U32x4{scaled[src[k] >> 24], scaled[src[k + 1] >> 24], scaled[src[k + 2] >> 24],
                  scaled[src[k + 3] >> 24]});
    }
  }
  for (; i < width; ++i) dst[i] = over(src[i], scaled[src[i] >> 24], dst[i]);
}

void multiply_pixels(const std::uint32_t* src, std::uint32_t* dst, int width) {
  for (int i = 0; i < width; ++i) {
    const std::uint32_t s = src[i], d = dst[i];
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
      out |= div255(((s >> shift) & 0xFF) * ((d >> shift) & 0xFF)) << shift;
    }
    dst[i] = out;
  }
}

void multiply_row(const std::uint32_t* src, std::uint32_t* dst, int width) {
  int i = 0;
  for (; i + 2 <= width; i += 2) {
    U8x8 s, d;
    std::memcpy(&s, src + i, sizeof s);
    std::memcpy(&d, dst + i, sizeof d);
    const U8x8 out = __builtin_convertvector(
        div255(__builtin_convertvector(s, U16x8) * __builtin_convertvector(d, U16x8)), U8x8);
    std::memcpy(dst + i, &out, sizeof out);
  }
  multiply_pixels(src + i, dst + i, width - i);
}

}  // namespace portable
}  // namespace media::detail
