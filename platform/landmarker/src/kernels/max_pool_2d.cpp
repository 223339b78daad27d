/*
 * Max-pools an NHWC tensor: for each output cell it clips the filter window to the input, takes
 * the largest value per channel and passes it through the activation.
 */
#include <algorithm>
#include <limits>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void max_pool_2d(const TensorView& in, const PoolParams& p, OutView out) {
  const int n_batch = in.shape[0], in_h = in.shape[1], in_w = in.shape[2], c_n = in.shape[3];
  const int out_h = out.shape[1], out_w = out.shape[2];
  const PadAmount ph = compute_padding(p.padding, in_h, p.filter_h, p.stride_h, 1);
  const PadAmount pw = compute_padding(p.padding, in_w, p.filter_w, p.stride_w, 1);
  for (int n = 0; n < n_batch; ++n) {
    for (int y = 0; y < out_h; ++y) {
      // The window is clipped rather than padded, so padding cells never win; stride 2, filter 3
      // and before 1 give input rows 0 to 1 for y = 0.
      const int y0 = std::max(0, y * p.stride_h - ph.before);
      const int y1 = std::min(in_h, y * p.stride_h - ph.before + p.filter_h);
      for (int x = 0; x < out_w; ++x) {
        const int x0 = std::max(0, x * p.stride_w - pw.before);
        const int x1 = std::min(in_w, x * p.stride_w - pw.before + p.filter_w);
        float* o_px = out.data + ((static_cast<std::size_t>(n) * out_h + y) * out_w + x) * c_n;
        for (int c = 0; c < c_n; ++c) {
          // If the clipped window is empty, -infinity reaches activate unchanged.
          float m = -std::numeric_limits<float>::infinity();
          for (int iy = y0; iy < y1; ++iy)
            for (int ix = x0; ix < x1; ++ix)
              m = std::max(m, in.data[((static_cast<std::size_t>(n) * in_h + iy) * in_w + ix) * c_n + c]);
          o_px[c] = activate(m, p.activation);
        }
      }
    }
  }
}

}  // namespace landmarker::kernels
