/*
 * Zero-fills the output, then copies the input into it shifted by before in each dimension, one
 * dimension per recursion level over row-major strides.
 */
#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

namespace {

// Copies `in` into the padded `out` one dimension at a time.
void copy_level(const TensorView& in, std::span<const int> before, const OutView& out, std::size_t dim,
                const float* src, float* dst, const std::vector<std::size_t>& in_stride,
                const std::vector<std::size_t>& out_stride) {
  // At the innermost dimension a whole contiguous row is copied in one go, offset by that
  // dimension's before.
  if (dim + 1 == in.shape.size()) {
    std::copy_n(src, in.shape[dim], dst + before[dim]);
    return;
  }
  for (int i = 0; i < in.shape[dim]; ++i)
    copy_level(in, before, out, dim + 1, src + i * in_stride[dim],
               dst + (i + before[dim]) * out_stride[dim], in_stride, out_stride);
}

}  // namespace

void pad(const TensorView& in, std::span<const int> before, std::span<const int> after, OutView out) {
  std::fill_n(out.data, element_count(out.shape), 0.0f);
  const std::size_t rank = in.shape.size();
  if (rank == 0) {
    out.data[0] = in.data[0];
    return;
  }
  std::vector<std::size_t> in_stride(rank, 1), out_stride(rank, 1);
  // Each stride is the product of the later dimensions: shape {2, 3, 4} gives {12, 4, 1}.
  // out.shape is taken as already including the padding.
  for (std::size_t d = rank - 1; d > 0; --d) {
    in_stride[d - 1] = in_stride[d] * static_cast<std::size_t>(in.shape[d]);
    out_stride[d - 1] = out_stride[d] * static_cast<std::size_t>(out.shape[d]);
  }
  copy_level(in, before, out, 0, in.data, out.data, in_stride, out_stride);
}

}  // namespace landmarker::kernels
