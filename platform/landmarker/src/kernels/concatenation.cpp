/*
 * Joins tensors along one axis: for each outer index, each input in turn copies its contiguous run
 * into the output.
 */
#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void concatenation(std::span<const TensorView> inputs, int axis, OutView out) {
  std::size_t outer = 1;
  for (int d = 0; d < axis; ++d) outer *= static_cast<std::size_t>(out.shape[d]);
  std::size_t inner = 1;
  for (std::size_t d = static_cast<std::size_t>(axis) + 1; d < out.shape.size(); ++d)
    inner *= static_cast<std::size_t>(out.shape[d]);
  float* dst = out.data;
  for (std::size_t o = 0; o < outer; ++o) {
    for (const TensorView& in : inputs) {
      const std::size_t chunk = static_cast<std::size_t>(in.shape[axis]) * inner;
      // E.g. axis 1, out [2,5,3], inputs of 2 and 3 along the axis: runs of 6 then 9 floats, done
      // twice.
      dst = std::copy_n(in.data + o * chunk, chunk, dst);
    }
  }
}

}  // namespace landmarker::kernels
