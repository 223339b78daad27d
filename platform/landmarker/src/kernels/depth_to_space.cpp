/*
 * Moves channel groups into spatial blocks: output pixel (h, w) takes out_c channels from input
 * pixel (h/b, w/b), channel group (h%b)*b + w%b.
 */
#include <algorithm>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void depth_to_space(const TensorView& in, int b, OutView out) {
  const int n_batch = out.shape[0], out_h = out.shape[1], out_w = out.shape[2], out_c = out.shape[3];
  const int in_h = in.shape[1], in_w = in.shape[2], in_c = in.shape[3];
  for (int n = 0; n < n_batch; ++n) {
    for (int h = 0; h < out_h; ++h) {
      for (int w = 0; w < out_w; ++w) {
        const std::size_t src_px = (static_cast<std::size_t>(n) * in_h + h / b) * in_w + w / b;
        // E.g. b 2, h 3, w 2: input pixel (1, 1), starting at channel 2*out_c.
        const std::size_t offset = static_cast<std::size_t>((h % b) * b + (w % b)) * out_c;
        const float* src = in.data + src_px * in_c + offset;
        float* dst = out.data + ((static_cast<std::size_t>(n) * out_h + h) * out_w + w) * out_c;
        std::copy_n(src, out_c, dst);
      }
    }
  }
}

}  // namespace landmarker::kernels
