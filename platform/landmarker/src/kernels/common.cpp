/*
 * Helpers shared by the reference kernels: a shape's element count and the Relu6 clamp.
 */
#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

std::size_t element_count(const Shape& shape) {
  std::size_t n = 1;
  // An empty shape yields 1.
  for (int d : shape) n *= static_cast<std::size_t>(d);
  return n;
}

float activate(float v, Activation activation) {
  return activation == Activation::Relu6 ? std::clamp(v, 0.0f, 6.0f) : v;
}

}  // namespace landmarker::kernels
