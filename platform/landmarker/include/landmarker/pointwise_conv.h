#pragma once
// A 1x1, stride-1 convolution over NHWC floats, run by a kernel of our own in place of
// the fast runtime's.
#include <cstddef>

namespace landmarker::kernels {

class PointwiseConv {
 public:
  virtual ~PointwiseConv() = default;
  // in [pixels, Cin], out [pixels, Cout]. Not reentrant: kernels may work in scratch.
  virtual void run(const float* in, float* out, std::size_t pixels) const = 0;
};

}  // namespace landmarker::kernels
