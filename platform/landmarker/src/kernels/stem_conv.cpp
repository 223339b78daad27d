/*
 * Runs a small dense convolution on batch-1 NHWC input with at most 4 input channels and a
 * multiple of 8, up to 24, output channels. The constructor fixes the padded input shape, zeroes a
 * padded buffer once, switches the parameters to Valid padding and repacks the weights tap-major.
 * Each run copies the input into that buffer through prepare, then either computes every output
 * row with the AVX2 blocks or hands the padded tensor to conv_2d. padded_ is rewritten on every
 * run, so one object serves one run at a time.
 */
#include "landmarker/stem_conv.h"

#include <algorithm>
#include <stdexcept>

#include "landmarker/kernels/simd_path.h"

#ifdef WOBBLIX_X86_KERNELS
#include <immintrin.h>
#endif

namespace landmarker::kernels {

namespace {

constexpr int kMaxInputChannels = 4;
constexpr int kMaxOutputChannels = 24;

#ifdef WOBBLIX_X86_KERNELS
// MR output pixels of one row by V vectors of output channels. `in` is the top-left tap of
// the first pixel.
template <int V, int MR>
__attribute__((target("avx2,fma"), always_inline)) inline void block(const float* in, std::size_t in_row,
                                                                       std::size_t step, int kh, int kw, int cin,
                                                                       const float* packed, const float* bias,
                                                                       float* out, std::size_t pixel,
                                                                       std::size_t vector, bool clamp) {
  constexpr std::size_t cout = 8 * V;
  // acc holds MR pixels × V vectors; at V = 3 and MR = 4 that is 12 registers, plus 3 weight
  // vectors and one broadcast, which fills all 16 ymm registers.
  __m256 acc[MR][V];
#pragma GCC unroll 4
  for (int m = 0; m < MR; ++m)
#pragma GCC unroll 3
    for (int v = 0; v < V; ++v) acc[m][v] = _mm256_loadu_ps(bias + 8 * v);
  const float* w = packed;
  for (int ky = 0; ky < kh; ++ky) {
    const float* row = in + static_cast<std::size_t>(ky) * in_row;
    // In NHWC input, one filter row's kw × cin taps sit contiguous, so t indexes the input row
    // directly. Meanwhile w walks packed_ in step, cout floats per tap, and carries on across ky.
    for (int t = 0; t < kw * cin; ++t, w += cout) {
      __m256 wv[V];
#pragma GCC unroll 3
      for (int v = 0; v < V; ++v) wv[v] = _mm256_loadu_ps(w + 8 * v);
#pragma GCC unroll 4
      for (int m = 0; m < MR; ++m) {
        // Output pixel m of the block starts step = stride_w × cin floats after pixel m − 1.
        const __m256 x = _mm256_broadcast_ss(row + static_cast<std::size_t>(m) * step + static_cast<std::size_t>(t));
#pragma GCC unroll 3
        for (int v = 0; v < V; ++v) acc[m][v] = _mm256_fmadd_ps(x, wv[v], acc[m][v]);
      }
    }
  }
  const __m256 lo = _mm256_setzero_ps(), hi = _mm256_set1_ps(6.0f);
#pragma GCC unroll 4
  for (int m = 0; m < MR; ++m)
#pragma GCC unroll 3
    for (int v = 0; v < V; ++v) {
      __m256 y = acc[m][v];
      if (clamp) y = _mm256_min_ps(_mm256_max_ps(y, lo), hi);
      _mm256_storeu_ps(out + static_cast<std::size_t>(m) * pixel + static_cast<std::size_t>(v) * vector, y);
    }
}
#endif

}  // namespace

// The filter shape is [cout, kh, kw, cin]; the kernel needs cin ≤ 4 and cout a multiple of 8 no
// larger than 24.
bool StemConv::fits(const Shape& f) {
  return f.size() == 4 && f[3] <= kMaxInputChannels && f[0] % 8 == 0 && f[0] <= kMaxOutputChannels;
}

// Reports the AVX2 kernel as worth using only on CPUs that have AVX2 but not AVX-512F.
bool StemConv::pays_here(const Shape& f) {
  return fits(f) && cpu_supports(SimdPath::Avx2) && !cpu_supports(SimdPath::Avx512);
}

StemConv::StemConv(std::span<const float> filter, const Shape& filter_shape, std::span<const float> bias,
                   const Shape& in_shape, const ConvParams& params, SpatialPad pad)
    : filter_shape_(filter_shape),
      in_shape_(in_shape),
      padded_shape_{1, in_shape[1] + pad.top + pad.bottom, in_shape[2] + pad.left + pad.right, in_shape[3]},
      pad_(pad),
      params_(params),
      filter_(filter.begin(), filter.end()),
      bias_(bias.begin(), bias.end()) {
  const int cout = filter_shape[0], kh = filter_shape[1], kw = filter_shape[2], cin = filter_shape[3];
  // The padding is already built into padded_shape_, so conv_2d must not pad again.
  params_.padding = Padding::Valid;
  // Example: a 224 × 224 input padded by 0 at top and left and 1 at bottom and right, with a 3 × 3
  // filter and stride 2, gives (225 − 3) / 2 + 1 = 112 on each axis.
  out_shape_ = {1, (padded_shape_[1] - kh) / params.stride_h + 1, (padded_shape_[2] - kw) / params.stride_w + 1, cout};
  // The border is zeroed once; each run copies only the rows inside it.
  if (padded_shape_ != in_shape_) padded_.assign(element_count(padded_shape_), 0.0f);
  if (bias_.empty()) bias_.assign(static_cast<std::size_t>(cout), 0.0f);
  // Tap-major, so the kernel walks the weights in one stream.
  for (int t = 0; t < kh * kw * cin; ++t)
    for (int o = 0; o < cout; ++o) packed_.push_back(filter_[static_cast<std::size_t>(o * kh * kw * cin + t)]);
}

const float* StemConv::prepare(const float* in) const {
  // With no padding, padded_ stays empty and the input is used in place.
  if (!padded_.empty()) {
    const std::size_t row = static_cast<std::size_t>(in_shape_[2]) * static_cast<std::size_t>(in_shape_[3]);
    const std::size_t padded_row = static_cast<std::size_t>(padded_shape_[2]) * static_cast<std::size_t>(in_shape_[3]);
    // Rows land pad_.top rows down and pad_.left pixels in, so the border zeros written by the
    // constructor are never overwritten.
    float* dst = padded_.data() + static_cast<std::size_t>(pad_.top) * padded_row +
                 static_cast<std::size_t>(pad_.left) * static_cast<std::size_t>(in_shape_[3]);
    for (int y = 0; y < in_shape_[1]; ++y)
      std::copy_n(in + static_cast<std::size_t>(y) * row, row, dst + static_cast<std::size_t>(y) * padded_row);
    in = padded_.data();
  }
  return in;
}

void StemConv::run(const float* in, float* out, Path path) const {
  in = prepare(in);
  // The vector path uses plane 0, which writes ordinary [OW][Cout] rows spaced one output row
  // apart.
  if (path == Path::Best && fits(filter_shape_) && cpu_supports(SimdPath::Avx2)) {
    for (int y = 0; y < out_shape_[1]; ++y)
      run_avx2(in, y, out + static_cast<std::size_t>(y) * static_cast<std::size_t>(out_shape_[2] * out_shape_[3]), 0);
    return;
  }
  conv_2d({in, padded_shape_}, {filter_.data(), filter_shape_}, {bias_.data(), {filter_shape_[0]}}, params_,
          {out, out_shape_});
}

// prepared must come from prepare, and the caller must already know the CPU has AVX2, because
// nothing is checked here.
void StemConv::make_row_blocked(const float* prepared, int y, float* out, std::size_t plane) const {
  run_avx2(prepared, y, out, plane);
}

#ifdef WOBBLIX_X86_KERNELS
// plane 0: [OW, Cout]; else blocks of 8 channels, `plane` floats apart.
template <int V>
__attribute__((target("avx2,fma"))) void StemConv::row_avx2(const float* in, int y, float* dst,
                                                            std::size_t plane) const {
  const int kh = filter_shape_[1], kw = filter_shape_[2], cin = filter_shape_[3];
  const std::size_t in_row = static_cast<std::size_t>(padded_shape_[2]) * static_cast<std::size_t>(cin);
  const std::size_t step = static_cast<std::size_t>(params_.stride_w) * static_cast<std::size_t>(cin);
  const int ow = out_shape_[2];
  const bool clamp = params_.activation == Activation::Relu6;
  constexpr std::size_t cout = 8 * V;
  // plane 0 gives interleaved pixels, with pixel stride cout and vector stride 8. Any other plane
  // gives pixel stride 8 and puts each 8-channel block plane floats apart, so with V = 2, channels
  // 8 to 15 of pixel x start at dst + 8x + plane.
  const std::size_t pixel = plane ? 8 : cout, vector = plane ? plane : 8;
  const float* src = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(params_.stride_h) * in_row;
  int x = 0;
  // Pixels go four to a block and the rest singly: ow = 10 runs two blocks of 4 and two of 1.
  for (; x + 4 <= ow; x += 4)
    block<V, 4>(src + static_cast<std::size_t>(x) * step, in_row, step, kh, kw, cin, packed_.data(), bias_.data(),
                dst + static_cast<std::size_t>(x) * pixel, pixel, vector, clamp);
  for (; x < ow; ++x)
    block<V, 1>(src + static_cast<std::size_t>(x) * step, in_row, step, kh, kw, cin, packed_.data(), bias_.data(),
                dst + static_cast<std::size_t>(x) * pixel, pixel, vector, clamp);
}

void StemConv::run_avx2(const float* in, int y, float* out, std::size_t plane) const {
  // cout / 8 picks V, the number of 8-channel vectors per pixel.
  switch (filter_shape_[0] / 8) {
    case 1: return row_avx2<1>(in, y, out, plane);
    case 2: return row_avx2<2>(in, y, out, plane);
    default: return row_avx2<3>(in, y, out, plane);
  }
}
#else
// Never called off x86: cpu_supports() turns the vector path down there.
void StemConv::run_avx2(const float*, int, float*, std::size_t) const {
  throw std::logic_error("StemConv::run_avx2: not built for this CPU");
}
#endif

}  // namespace landmarker::kernels
