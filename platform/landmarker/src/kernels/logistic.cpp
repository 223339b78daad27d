/*
 * Applies 1 / (1 + e^-x) to each element; the count comes from out.shape, so in must hold at least
 * that many.
 */
#include <cmath>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void logistic(const TensorView& in, OutView out) {
  const std::size_t n = element_count(out.shape);
  for (std::size_t i = 0; i < n; ++i) out.data[i] = 1.0f / (1.0f + std::exp(-in.data[i]));
}

}  // namespace landmarker::kernels
