#include "landmarker/dense_pointwise_conv.h"

#include <algorithm>

#include <immintrin.h>

namespace landmarker::kernels {

namespace {

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return yes;
}

// Pixels per pass over the output panels: their input rows stay in the first-level cache.
constexpr std::size_t kChunk = 48;

// MR pixels by V vectors of output channels, summed over every input channel with the
// accumulators in registers.
template <int V, int MR>
__attribute__((target("avx2,fma"), always_inline)) inline void block(const float* in, std::size_t cin,
                                                                       const float* panel, const float* bias,
                                                                       float* out, std::size_t cout, bool clamp) {
  __m256 acc[MR][V];
#pragma GCC unroll 8
  for (int m = 0; m < MR; ++m)
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) acc[m][v] = _mm256_loadu_ps(bias + 8 * v);
  for (std::size_t c = 0; c < cin; ++c) {
    __m256 w[V];
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) w[v] = _mm256_loadu_ps(panel + c * 8 * V + 8 * v);
#pragma GCC unroll 8
    for (int m = 0; m < MR; ++m) {
      const __m256 x = _mm256_broadcast_ss(in + static_cast<std::size_t>(m) * cin + c);
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) acc[m][v] = _mm256_fmadd_ps(x, w[v], acc[m][v]);
    }
  }
  const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(6.0f);
#pragma GCC unroll 8
  for (int m = 0; m < MR; ++m)
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      __m256 y = acc[m][v];
      if (clamp) y = _mm256_min_ps(_mm256_max_ps(y, lo), hi);
      _mm256_storeu_ps(out + static_cast<std::size_t>(m) * cout + 8 * v, y);
    }
}

}  // namespace

DensePointwiseConv::DensePointwiseConv(std::span<const float> filter, std::span<const float> bias, int in_channels,
                                       int out_channels, Activation activation)
    : cin_(in_channels),
      cout_(out_channels),
      activation_(activation),
      filter_(filter.begin(), filter.end()),
      bias_(bias.begin(), bias.end()) {
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  if (bias_.empty()) bias_.assign(cout, 0.0f);
  if (cout % 8 != 0) return;
  packed_.reserve(cin * cout);
  for (std::size_t o0 = 0; o0 < cout; o0 += 16) {
    const std::size_t width = std::min<std::size_t>(16, cout - o0);
    for (std::size_t c = 0; c < cin; ++c)
      for (std::size_t o = o0; o < o0 + width; ++o) packed_.push_back(filter_[o * cin + c]);
  }
}

bool DensePointwiseConv::pays_here(int out_channels) {
  return out_channels % 8 == 0 && has_avx2() && !__builtin_cpu_supports("avx512f");
}

void DensePointwiseConv::run(const float* in, float* out, std::size_t pixels, Path path) const {
  if (path == Path::Best && has_avx2() && !packed_.empty()) return run_avx2(in, out, pixels);
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  for (std::size_t p = 0; p < pixels; ++p)
    for (std::size_t o = 0; o < cout; ++o) {
      float acc = bias_[o];
      for (std::size_t c = 0; c < cin; ++c) acc += filter_[o * cin + c] * in[p * cin + c];
      out[p * cout + o] = activate(acc, activation_);
    }
}

__attribute__((target("avx2,fma"))) void DensePointwiseConv::run_avx2(const float* in, float* out,
                                                                      std::size_t pixels) const {
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  const bool clamp = activation_ == Activation::Relu6;
  for (std::size_t p0 = 0; p0 < pixels; p0 += kChunk) {
    const std::size_t end = std::min(pixels, p0 + kChunk);
    for (std::size_t o = 0; o < cout; o += 16) {
      const float* panel = packed_.data() + o * cin;
      const float* b = bias_.data() + o;
      std::size_t p = p0;
      if (cout - o >= 16) {
        for (; p + 6 <= end; p += 6) block<2, 6>(in + p * cin, cin, panel, b, out + p * cout + o, cout, clamp);
        for (; p < end; ++p) block<2, 1>(in + p * cin, cin, panel, b, out + p * cout + o, cout, clamp);
      } else {
        for (; p + 8 <= end; p += 8) block<1, 8>(in + p * cin, cin, panel, b, out + p * cout + o, cout, clamp);
        for (; p < end; ++p) block<1, 1>(in + p * cin, cin, panel, b, out + p * cout + o, cout, clamp);
      }
    }
  }
}

}  // namespace landmarker::kernels
