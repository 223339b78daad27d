#pragma once
// One depthwise convolution as the vector kernels see it. The kernels never read the
// input in place: they copy the rows they need into a ring of zero-bordered rows, so
// the inner loops test no border and the rows stay in cache while they are used.
#include <cstddef>

namespace landmarker::kernels {

// Makes input row `iy` of image `n` straight in the ring's layout, from the pixel past
// the left border on, channel blocks `plane` floats apart: the op before the depthwise
// one can write there instead of through memory the kernel would then copy from.
struct RowSource {
  void (*make)(const void* context, int n, int iy, float* dst, std::size_t plane) = nullptr;
  const void* context = nullptr;
};

// Takes output row `row` (of all N * out_h) as soon as it is made, from a buffer the
// next row overwrites: the op after the depthwise one can read it while it is in cache.
struct RowSink {
  void (*take)(const void* context, int row, const float* data) = nullptr;
  const void* context = nullptr;
};

struct DepthwiseJob {
  const float* in = nullptr;       // [N, in_h, in_w, channels]
  const float* weights = nullptr;  // [channel block, kernel * kernel, lanes], 64-byte aligned
  const float* bias = nullptr;     // [padded_channels], 64-byte aligned
  const float* zero_row = nullptr; // one padded row of zeros, for the rows above and below
  float* ring = nullptr;           // `kernel` padded rows, each [channel block, padded_w, lanes]
                                   // in `ring_stride` floats, 64-byte aligned
  float* out = nullptr;            // [N, out_h, out_w, channels]
  int kernel = 3, stride = 1;      // 3 or 5; 1 or 2
  int in_h = 0, in_w = 0, pad_top = 0, pad_left = 0;
  int padded_w = 0;
  int channels = 0, padded_channels = 0;  // padded_channels: a whole number of vectors
  std::size_t ring_stride = 0;
  int out_h = 0, out_w = 0;
  bool relu6 = false;
  RowSource source;                // when set, `in` is not read
  RowSink sink;                    // when set, rows go to it through `row` and `out` is not written
  float* row = nullptr;            // one output row, for a sink
};

// Output rows [first, first + count) of all N * out_h. Call only when the CPU has the
// instruction set.
void depthwise_rows_avx2(const DepthwiseJob& job, int first, int count);
void depthwise_rows_avx512(const DepthwiseJob& job, int first, int count);

}  // namespace landmarker::kernels
