#pragma once
// The depthwise kernel, written once over the vector type. Each instruction set's
// source file defines WOBBLIX_SIMD_TARGET and a vector type V, then includes this:
//   V::Reg, V::kLanes, load, load_first(p, n), store, store_first(p, v, n),
//   fmadd(a, b, c), set1, min, max.
// Everything here has internal linkage, so each file gets its own copy.
//
// The input rows a kernel window needs are copied into a ring of zero-bordered rows,
// channel block by channel block (one vector of channels per pixel, pixels side by
// side), so every tap is a load at a fixed offset and no tap is tested. A block of P
// output pixels keeps its P sums and one kernel row's weights in registers (8 + 5 of
// AVX2's 16 for 5x5).
#include <algorithm>
#include <cstddef>

#include "landmarker/kernels/depthwise_job.h"

namespace landmarker::kernels {
namespace {

template <class V, int K, int S, int P>
WOBBLIX_SIMD_TARGET inline void depthwise_block(const float* const* rows, std::size_t x, const float* w,
                                                typename V::Reg bias, bool relu6, float* out, std::size_t out_pixel,
                                                int lanes) {
  using Reg = typename V::Reg;
  constexpr int L = V::kLanes;
  // Input pixels one kernel row of the block spans.
  constexpr int kSpan = (P - 1) * S + K;
  Reg acc[P];
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p) acc[p] = bias;
  // Same order of sums as the reference for each output: bias, then the taps row by
  // row, left to right.
#pragma GCC unroll 5
  for (int ky = 0; ky < K; ++ky) {
    Reg wk[K];
#pragma GCC unroll 5
    for (int kx = 0; kx < K; ++kx) wk[kx] = V::load(w + (ky * K + kx) * L);
    const float* r = rows[ky] + x * L;
    // Each input pixel is loaded once and meets every weight that touches it; the
    // tests below fold away once the loops are unrolled.
#pragma GCC unroll 32
    for (int i = 0; i < kSpan; ++i) {
      const Reg v = V::load(r + i * L);
#pragma GCC unroll 5
      for (int kx = 0; kx < K; ++kx) {
        const int p = (i - kx) / S;
        if (i >= kx && (i - kx) % S == 0 && p < P) acc[p] = V::fmadd(v, wk[kx], acc[p]);
      }
    }
  }
  const Reg zero = V::set1(0.0f), six = V::set1(6.0f);
#pragma GCC unroll 8
  for (int p = 0; p < P; ++p) {
    Reg v = acc[p];
    // Operands in this order keep a NaN a NaN, as std::clamp does.
    if (relu6) v = V::min(six, V::max(zero, v));
    if (lanes == L) V::store(out + static_cast<std::size_t>(p) * out_pixel, v);
    else V::store_first(out + static_cast<std::size_t>(p) * out_pixel, v, lanes);
  }
}

// Copies input row `iy` of image `n` into a ring row, block by block; the borders
// are already zero, and so are the spare lanes of a partial last block.
template <class V>
WOBBLIX_SIMD_TARGET void fill_ring_row(const DepthwiseJob& j, int n, int iy, float* dst) {
  constexpr int L = V::kLanes;
  const std::size_t c = static_cast<std::size_t>(j.channels);
  const std::size_t plane = static_cast<std::size_t>(j.padded_w) * L;
  const float* src = j.in + (static_cast<std::size_t>(n) * j.in_h + static_cast<std::size_t>(iy)) * j.in_w * c;
  dst += static_cast<std::size_t>(j.pad_left) * L;
  const int full = j.channels / L, rest = j.channels % L;
  for (int x = 0; x < j.in_w; ++x, src += c, dst += L) {
    for (int b = 0; b < full; ++b) V::store(dst + b * plane, V::load(src + b * L));
    if (rest) V::store(dst + full * plane, V::load_first(src + full * L, rest));
  }
}

template <class V, int K, int S>
WOBBLIX_SIMD_TARGET void depthwise_rows(const DepthwiseJob& j, int first, int count) {
  constexpr int L = V::kLanes;
  const std::size_t out_pixel = static_cast<std::size_t>(j.channels);
  const std::size_t plane = static_cast<std::size_t>(j.padded_w) * L;
  const int blocks = j.padded_channels / L;
  // Zero the ring's borders: an earlier op may have left anything in this memory.
  const std::size_t right = static_cast<std::size_t>(j.padded_w - j.pad_left - j.in_w) * L;
  for (int k = 0; k < K; ++k)
    for (int b = 0; b < blocks; ++b) {
      float* p = j.ring + static_cast<std::size_t>(k) * j.ring_stride + b * plane;
      std::fill_n(p, static_cast<std::size_t>(j.pad_left) * L, 0.0f);
      std::fill_n(p + plane - right, right, 0.0f);
    }
  // Padded rows [.., loaded_end) of image loaded_n are in the ring, row p in slot p % K.
  int loaded_n = -1, loaded_end = 0;
  for (int r = first; r < first + count; ++r) {
    const int n = r / j.out_h, y = r % j.out_h;
    const int top = y * S;
    if (n != loaded_n || loaded_end < top) loaded_end = top;
    loaded_n = n;
    for (int p = loaded_end; p < top + K; ++p) {
      const int iy = p - j.pad_top;
      if (iy < 0 || iy >= j.in_h) continue;
      float* dst = j.ring + static_cast<std::size_t>(p % K) * j.ring_stride;
      if (j.source.make) j.source.make(j.source.context, n, iy, dst + static_cast<std::size_t>(j.pad_left) * L, plane);
      else fill_ring_row<V>(j, n, iy, dst);
    }
    loaded_end = top + K;
    const float* row_of[K];
    for (int ky = 0; ky < K; ++ky) {
      const int iy = top + ky - j.pad_top;
      row_of[ky] = iy >= 0 && iy < j.in_h ? j.ring + static_cast<std::size_t>((top + ky) % K) * j.ring_stride : j.zero_row;
    }
    float* out_row = j.sink.take ? j.row : j.out + static_cast<std::size_t>(r) * j.out_w * out_pixel;
    for (int b = 0; b < blocks; ++b) {
      const int c = b * L;
      const int lanes = std::min(L, j.channels - c);
      const typename V::Reg bias = V::load(j.bias + c);
      const float* w = j.weights + static_cast<std::size_t>(b) * K * K * L;
      const float* rows[K];
      for (int ky = 0; ky < K; ++ky) rows[ky] = row_of[ky] + b * plane;
      float* out = out_row + c;
      auto to = [&](int x) { return out + static_cast<std::size_t>(x) * out_pixel; };
      int x = 0;
      for (; x + 8 <= j.out_w; x += 8) depthwise_block<V, K, S, 8>(rows, x * S, w, bias, j.relu6, to(x), out_pixel, lanes);
      if (x + 4 <= j.out_w) {
        depthwise_block<V, K, S, 4>(rows, x * S, w, bias, j.relu6, to(x), out_pixel, lanes);
        x += 4;
      }
      if (x + 2 <= j.out_w) {
        depthwise_block<V, K, S, 2>(rows, x * S, w, bias, j.relu6, to(x), out_pixel, lanes);
        x += 2;
      }
      if (x < j.out_w) depthwise_block<V, K, S, 1>(rows, x * S, w, bias, j.relu6, to(x), out_pixel, lanes);
    }
    if (j.sink.take) j.sink.take(j.sink.context, r, out_row);
  }
}

WOBBLIX_SIMD_TARGET void depthwise_rows_any(const DepthwiseJob& j, int first, int count) {
  if (j.kernel == 3 && j.stride == 1) depthwise_rows<Vec, 3, 1>(j, first, count);
  else if (j.kernel == 3 && j.stride == 2) depthwise_rows<Vec, 3, 2>(j, first, count);
  else if (j.kernel == 5 && j.stride == 1) depthwise_rows<Vec, 5, 1>(j, first, count);
  else depthwise_rows<Vec, 5, 2>(j, first, count);
}

}  // namespace
}  // namespace landmarker::kernels
