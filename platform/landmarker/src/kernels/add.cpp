/*
 * Element-wise sum of two tensors through the activation; both inputs are indexed over the
 * output's element count.
 */
#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void add(const TensorView& a, const TensorView& b, Activation activation, OutView out) {
  const std::size_t n = element_count(out.shape);
  for (std::size_t i = 0; i < n; ++i) out.data[i] = activate(a.data[i] + b.data[i], activation);
}

}  // namespace landmarker::kernels
