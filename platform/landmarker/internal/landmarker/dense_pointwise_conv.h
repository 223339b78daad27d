#pragma once
// A dense 1x1, stride-1 convolution over NHWC floats: a register-blocked product of
// pixels by panels of 16 output channels.
#include <span>
#include <vector>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

class DensePointwiseConv {
 public:
  enum class Path { Best, Portable };

  // filter [Cout, 1, 1, Cin] row-major; bias [Cout] or empty.
  DensePointwiseConv(std::span<const float> filter, std::span<const float> bias, int in_channels, int out_channels,
                     Activation activation);

  // Whether this CPU has the vector path for `out_channels` and it beats the fast
  // runtime's own: measured on AVX2 machines; with AVX-512 the runtime's kernels are wider.
  static bool pays_here(int out_channels);

  // in [pixels, Cin], out [pixels, Cout].
  void run(const float* in, float* out, std::size_t pixels, Path path = Path::Best) const;

  // Only where the CPU has AVX2. in [pixels, Cin]; out in blocks of 8 channels, pixels side by side, one block
  // `plane` floats after the other: channel c of pixel p at (c / 8) * plane + p * 8 + c % 8.
  // Writes whole blocks, the channels past Cout as zeros.
  void run_blocked(const float* in, float* out, std::size_t pixels, std::size_t plane) const;

 private:
  void run_avx2(const float* in, float* out, std::size_t pixels, std::size_t plane) const;

  int cin_, cout_;
  Activation activation_;
  std::vector<float> filter_;  // [Cout][Cin]
  std::vector<float> padded_bias_;  // [Cout] (zeros without a bias), then zeros to a whole vector
  std::vector<float> packed_;       // per panel of 16 (or a last 8) output channels: [Cin][panel]
};

}  // namespace landmarker::kernels
