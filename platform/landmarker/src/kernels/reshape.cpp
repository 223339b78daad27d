/*
 * Copies as many floats as out.shape holds, unchanged, because row-major order survives a reshape.
 */
#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void reshape(const TensorView& in, OutView out) {
  std::copy_n(in.data, element_count(out.shape), out.data);
}

}  // namespace landmarker::kernels
