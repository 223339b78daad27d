#pragma once
// Depthwise convolution on our own AVX2+FMA or AVX-512 kernels, for the shapes the
// pose models use: 3x3 and 5x5 filters, stride 1 or 2, no dilation, multiplier 1.
// Each call copies the input rows it needs into a ring of zero-bordered rows in a
// scratch buffer the caller lends; one buffer per thread serves every op in turn.
#include <cstddef>

#include "aligned_floats.h"
#include "depthwise_job.h"
#include "landmarker/reference_kernels.h"
#include "simd_path.h"

namespace landmarker::kernels {

class DepthwiseConvSimd {
 public:
  static bool supports(const Shape& in, const Shape& filter, const ConvParams& params);

  // `path` must be Avx2 or Avx512 and run on this CPU; the op must be supported. With
  // `before`, the op reads `in` padded by that many zeros (the op's own padding, if
  // any, then applies to the padded size).
  DepthwiseConvSimd(SimdPath path, const Shape& in, const TensorView& filter, const TensorView& bias,
                    const ConvParams& params, const SpatialPad& before = {});

  // Floats of scratch one call needs, a multiple of 16; the buffer must be 64-byte
  // aligned and may hold anything.
  std::size_t scratch_floats() const { return ring_floats() + row_floats(); }
  // Rows of the output, N * out_h: calls on disjoint rows may run on several threads,
  // each with its own scratch.
  int row_count() const { return job_.out_h * batch_; }

  // With a `source`, the input rows come from it and `in` is not read; with a `sink`,
  // the output rows go to it and `out` is not written.
  void compute_rows(const float* in, float* out, int first, int count, float* scratch,
                    const RowSource& source = {}, const RowSink& sink = {}) const;
  void run(const float* in, float* out, float* scratch, const RowSource& source = {}, const RowSink& sink = {}) const {
    compute_rows(in, out, 0, row_count(), scratch, source, sink);
  }
  // Floats from one channel block of a ring row to the next, for a source.
  std::size_t plane() const { return static_cast<std::size_t>(job_.padded_w) * lanes(); }
  std::size_t lanes() const { return path_ == SimdPath::Avx512 ? 16 : 8; }

 private:
  std::size_t ring_floats() const { return job_.ring_stride * static_cast<std::size_t>(job_.kernel); }
  std::size_t row_floats() const {
    return (static_cast<std::size_t>(job_.out_w) * static_cast<std::size_t>(job_.channels) + 15) / 16 * 16;
  }

  SimdPath path_;
  int batch_ = 1;
  AlignedFloats weights_, bias_, zero_row_;
  DepthwiseJob job_;  // the input, output and ring pointers are filled in per call
};

}  // namespace landmarker::kernels
