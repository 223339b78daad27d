#pragma once
// A 1x1, stride-1 convolution over NHWC floats that skips the zero weights of a pruned
// filter: each output channel keeps only its nonzero weights and the input channels
// they read.
#include <cstddef>
#include <span>
#include <vector>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

class SparsePointwiseConv {
 public:
  enum class Path { Best, Portable };

  // filter [Cout, 1, 1, Cin] row-major, dense with its zeros; bias [Cout] or empty.
  SparsePointwiseConv(std::span<const float> filter, std::span<const float> bias, int in_channels,
                      int out_channels, Activation activation);

  // Pays when most weights are zero; below that the dense kernels are faster.
  static bool worth_it(std::span<const float> filter);

  // in [pixels, Cin], out [pixels, Cout].
  void run(const float* in, float* out, std::size_t pixels, Path path = Path::Best) const;

 private:
  void run_portable(const float* in, float* out, std::size_t pixels) const;
  void run_avx2(const float* in, float* out, std::size_t pixels) const;

  int cin_, cout_;
  Activation activation_;
  std::vector<float> bias_;
  std::vector<int> row_start_;  // per output channel, into weight_ and channel_; Cout + 1 entries
  std::vector<float> weight_;
  std::vector<int> channel_;
  int chunk_ = 0, chunks_ = 0;       // input channels per chunk of the vector path, and their count
  std::vector<int> chunk_start_;     // per output channel and chunk, into weight_; chunks + 1 entries each
  std::vector<int> offset_;          // per weight, its row in the transposed chunk, in floats
  mutable std::vector<float> scratch_;
};

}  // namespace landmarker::kernels
