#pragma once
// A full convolution over an input of few channels, as a model's first layer has: each
// output pixel sums every tap of every input channel into up to 24 output channels held
// in registers. VALID padding after an optional zero pad of its own; NHWC floats.
#include <span>
#include <vector>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

class StemConv {
 public:
  enum class Path { Best, Portable };

  // Whether the vector path takes a convolution of this filter [Cout, KH, KW, Cin].
  static bool fits(const Shape& filter_shape);
  // Whether it fits and this CPU has the vector path that beats the fast runtime's (AVX2
  // without AVX-512, as for the 1x1s).
  static bool pays_here(const Shape& filter_shape);

  // filter [Cout, KH, KW, Cin] row-major; bias [Cout] or empty; in_shape [1, H, W, Cin].
  StemConv(std::span<const float> filter, const Shape& filter_shape, std::span<const float> bias,
           const Shape& in_shape, const ConvParams& params, SpatialPad pad = {});

  // in [1, H, W, Cin], out [1, OH, OW, Cout]. Best takes the vector path wherever the CPU
  // has AVX2+FMA and the filter fits, whether or not it pays there.
  void run(const float* in, float* out, Path path = Path::Best) const;

  // Row by row, on the vector path only: prepare() takes the input and returns what
  // make_row_blocked() reads, which writes output row y in blocks of 8 channels, pixels
  // side by side, one block `plane` floats after the other.
  const float* prepare(const float* in) const;
  void make_row_blocked(const float* prepared, int y, float* out, std::size_t plane) const;

 private:
  void run_avx2(const float* in, int y, float* out, std::size_t plane) const;
  template <int V>
  void row_avx2(const float* in, int y, float* dst, std::size_t plane) const;

  Shape filter_shape_, in_shape_, padded_shape_, out_shape_;
  SpatialPad pad_;
  ConvParams params_;
  std::vector<float> filter_, bias_;
  std::vector<float> packed_;  // [KH][KW][Cin][Cout]
  mutable std::vector<float> padded_;  // the input inside its zero border, when padded
};

}  // namespace landmarker::kernels
