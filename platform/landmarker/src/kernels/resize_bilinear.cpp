/*
 * Bilinearly resizes an NHWC tensor: each output cell maps to a fractional source position on each
 * axis, and its value blends the four neighbouring input cells by the fractional distances.
 */
#include <algorithm>
#include <cmath>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

namespace {

// i0 and i1 are the source indices on either side of the position; frac is the weight given to i1.
struct Tap {
  int i0, i1;
  float frac;
};

// With half-pixel centres, in = 4 and out = 8 give scale 0.5, so dst = 3 maps to 3.5 × 0.5 − 0.5 =
// 1.25, giving i0 = 1, i1 = 2 and frac 0.25.
Tap source_tap(int dst, int in, int out, bool align_corners, bool half_pixel_centers) {
  float scale = static_cast<float>(in) / static_cast<float>(out);
  // align_corners maps the first and last cells onto each other exactly; when out is 1 the plain
  // ratio is kept, which avoids dividing by zero.
  if (align_corners && out > 1) scale = static_cast<float>(in - 1) / static_cast<float>(out - 1);
  const float s = half_pixel_centers ? (static_cast<float>(dst) + 0.5f) * scale - 0.5f
                                     : static_cast<float>(dst) * scale;
  const int i0 = std::max(static_cast<int>(std::floor(s)), 0);
  const int i1 = std::min(static_cast<int>(std::ceil(s)), in - 1);
  // Left of the first centre frac is negative but i0 == i1, so the edge value stays.
  return {i0, i1, s - static_cast<float>(i0)};
}

}  // namespace

void resize_bilinear(const TensorView& in, bool align_corners, bool half_pixel_centers, OutView out) {
  const int n_batch = in.shape[0], in_h = in.shape[1], in_w = in.shape[2], c_n = in.shape[3];
  const int out_h = out.shape[1], out_w = out.shape[2];
  auto at = [&](int n, int y, int x, int c) {
    return in.data[((static_cast<std::size_t>(n) * in_h + y) * in_w + x) * c_n + c];
  };
  for (int n = 0; n < n_batch; ++n) {
    for (int y = 0; y < out_h; ++y) {
      const Tap ty = source_tap(y, in_h, out_h, align_corners, half_pixel_centers);
      for (int x = 0; x < out_w; ++x) {
        const Tap tx = source_tap(x, in_w, out_w, align_corners, half_pixel_centers);
        float* o_px = out.data + ((static_cast<std::size_t>(n) * out_h + y) * out_w + x) * c_n;
        for (int c = 0; c < c_n; ++c) {
          o_px[c] = at(n, ty.i0, tx.i0, c) * (1 - ty.frac) * (1 - tx.frac) +
                    at(n, ty.i1, tx.i0, c) * ty.frac * (1 - tx.frac) +
                    at(n, ty.i0, tx.i1, c) * (1 - ty.frac) * tx.frac +
                    at(n, ty.i1, tx.i1, c) * ty.frac * tx.frac;
        }
      }
    }
  }
}

}  // namespace landmarker::kernels
