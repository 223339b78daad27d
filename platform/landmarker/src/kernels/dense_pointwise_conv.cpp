#include "landmarker/dense_pointwise_conv.h"

#include <algorithm>
#include <stdexcept>

#include "landmarker/kernels/simd_path.h"

#ifdef WOBBLIX_X86_KERNELS
#include <immintrin.h>
#endif

namespace landmarker::kernels {

namespace {

#ifdef WOBBLIX_X86_KERNELS
// Pixels per pass over the output panels: their input rows stay in the first-level cache.
constexpr std::size_t kChunk = 48;

// Where a block's results go: pixel m's vector v at out + m * pixel + v * vector. The
// last vector of a panel stores `last` channels: a panel past the end of the output
// channels was packed with zeros.
struct Out {
  float* at;
  std::size_t pixel, vector;
  int last;
};

// MR pixels by V vectors of output channels, summed over every input channel with the
// accumulators in registers.
template <int V, int MR>
__attribute__((target("avx2,fma"), always_inline)) inline void block(const float* in, std::size_t cin,
                                                                       const float* panel, const float* bias,
                                                                       Out out, bool clamp) {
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
  const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(out.last), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
#pragma GCC unroll 8
  for (int m = 0; m < MR; ++m)
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      __m256 y = acc[m][v];
      if (clamp) y = _mm256_min_ps(_mm256_max_ps(y, lo), hi);
      float* o = out.at + static_cast<std::size_t>(m) * out.pixel + static_cast<std::size_t>(v) * out.vector;
      if (v < V - 1 || out.last == 8) _mm256_storeu_ps(o, y);
      else _mm256_maskstore_ps(o, mask, y);
    }
}

// The pixels left after the full blocks, as one block of their own: one pixel alone
// would wait on its few accumulators' latency.
template <int V, int MR>
__attribute__((target("avx2,fma"))) void tail(std::size_t rest, const float* in, std::size_t cin, const float* panel,
                                                const float* bias, Out out, bool clamp) {
  if constexpr (MR > 1) {
    if (rest == MR) return block<V, MR>(in, cin, panel, bias, out, clamp);
    return tail<V, MR - 1>(rest, in, cin, panel, bias, out, clamp);
  } else {
    if (rest == 1) block<V, 1>(in, cin, panel, bias, out, clamp);
  }
}
#endif

}  // namespace

DensePointwiseConv::DensePointwiseConv(std::span<const float> filter, std::span<const float> bias, int in_channels,
                                       int out_channels, Activation activation)
    : cin_(in_channels),
      cout_(out_channels),
      activation_(activation),
      filter_(filter.begin(), filter.end()) {
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  // Panels of 16 output channels, the last one 8 or 16 wide; channels past the end get
  // zero weights and bias, and are never stored.
  const std::size_t padded = (cout + 7) / 8 * 8;
  padded_bias_.assign(padded, 0.0f);
  std::copy(bias.begin(), bias.end(), padded_bias_.begin());
  packed_.reserve(cin * padded);
  for (std::size_t o0 = 0; o0 < cout; o0 += 16) {
    const std::size_t width = std::min<std::size_t>(16, padded - o0);
    for (std::size_t c = 0; c < cin; ++c)
      for (std::size_t o = o0; o < o0 + width; ++o) packed_.push_back(o < cout ? filter_[o * cin + c] : 0.0f);
  }
}

bool DensePointwiseConv::pays_here(int out_channels) {
  // A partial last vector wastes lanes: worth it once that is a small part of the work.
  return (out_channels % 8 == 0 || out_channels >= 32) && cpu_supports(SimdPath::Avx2) &&
         !cpu_supports(SimdPath::Avx512);
}

void DensePointwiseConv::run(const float* in, float* out, std::size_t pixels, Path path) const {
  if (path == Path::Best && cpu_supports(SimdPath::Avx2) && !packed_.empty()) return run_avx2(in, out, pixels, 0);
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  for (std::size_t p = 0; p < pixels; ++p)
    for (std::size_t o = 0; o < cout; ++o) {
      float acc = padded_bias_[o];
      for (std::size_t c = 0; c < cin; ++c) acc += filter_[o * cin + c] * in[p * cin + c];
      out[p * cout + o] = activate(acc, activation_);
    }
}

void DensePointwiseConv::run_blocked(const float* in, float* out, std::size_t pixels, std::size_t plane) const {
  run_avx2(in, out, pixels, plane);
}

#ifdef WOBBLIX_X86_KERNELS
// plane 0: [pixels, Cout]; else blocks of 8 channels, `plane` floats apart.
__attribute__((target("avx2,fma"))) void DensePointwiseConv::run_avx2(const float* in, float* out, std::size_t pixels,
                                                                      std::size_t plane) const {
  const std::size_t cin = static_cast<std::size_t>(cin_), cout = static_cast<std::size_t>(cout_);
  const bool clamp = activation_ == Activation::Relu6;
  const std::size_t pixel = plane ? 8 : cout, vector = plane ? plane : 8;
  for (std::size_t p0 = 0; p0 < pixels; p0 += kChunk) {
    const std::size_t end = std::min(pixels, p0 + kChunk);
    for (std::size_t o = 0; o < cout; o += 16) {
      const float* panel = packed_.data() + o * cin;
      const float* b = padded_bias_.data() + o;
      const std::size_t left = cout - o;
      float* first = out + (plane ? o / 8 * plane : o);
      std::size_t p = p0;
      // The blocked layout has room for whole vectors; the padded lanes come out zero.
      if (left > 8) {
        const int last = plane ? 8 : static_cast<int>(std::min<std::size_t>(left - 8, 8));
        for (; p + 6 <= end; p += 6) block<2, 6>(in + p * cin, cin, panel, b, {first + p * pixel, pixel, vector, last}, clamp);
        tail<2, 5>(end - p, in + p * cin, cin, panel, b, {first + p * pixel, pixel, vector, last}, clamp);
      } else {
        const int last = plane ? 8 : static_cast<int>(left);
        for (; p + 8 <= end; p += 8) block<1, 8>(in + p * cin, cin, panel, b, {first + p * pixel, pixel, vector, last}, clamp);
        tail<1, 7>(end - p, in + p * cin, cin, panel, b, {first + p * pixel, pixel, vector, last}, clamp);
      }
    }
  }
}
#else
// Never called off x86: cpu_supports() turns the vector path down there.
void DensePointwiseConv::run_avx2(const float*, float*, std::size_t, std::size_t) const {
  throw std::logic_error("DensePointwiseConv::run_avx2: not built for this CPU");
}
#endif

}  // namespace landmarker::kernels
