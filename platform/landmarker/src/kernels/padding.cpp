#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

PadAmount compute_padding(Padding padding, int in, int kernel, int stride, int dilation) {
  const int effective = (kernel - 1) * dilation + 1;
  PadAmount p;
  if (padding == Padding::Valid) {
    p.out = in >= effective ? (in - effective) / stride + 1 : 0;
    return p;
  }
  p.out = (in + stride - 1) / stride;
  const int total = std::max(0, (p.out - 1) * stride + effective - in);
  // An odd total puts the extra cell after, as the models were trained with.
  p.before = total / 2;
  p.after = total - p.before;
  return p;
}

}  // namespace landmarker::kernels
