/*
 * Direct 2-D convolution over NHWC input: each output channel of each pixel starts from the bias,
 * sums every in-bounds tap across all input channels, then goes through the activation.
 */
#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void conv_2d(const TensorView& in, const TensorView& filter, const TensorView& bias,
             const ConvParams& p, OutView out) {
  const int n_batch = in.shape[0], in_h = in.shape[1], in_w = in.shape[2], in_c = in.shape[3];
  // Filter layout is [out_c, k_h, k_w, in_c], so one tap's input channels are contiguous and line
  // up with the input pixel's channels.
  const int out_c = filter.shape[0], k_h = filter.shape[1], k_w = filter.shape[2];
  const int out_h = out.shape[1], out_w = out.shape[2];
  const PadAmount ph = compute_padding(p.padding, in_h, k_h, p.stride_h, p.dilation_h);
  const PadAmount pw = compute_padding(p.padding, in_w, k_w, p.stride_w, p.dilation_w);
  for (int n = 0; n < n_batch; ++n) {
    for (int y = 0; y < out_h; ++y) {
      for (int x = 0; x < out_w; ++x) {
        float* o_px = out.data + ((static_cast<std::size_t>(n) * out_h + y) * out_w + x) * out_c;
        for (int o = 0; o < out_c; ++o) {
          float acc = bias.data ? bias.data[o] : 0.0f;
          for (int ky = 0; ky < k_h; ++ky) {
            // Taps landing in padding are skipped, which counts them as zero; e.g. stride 2 with
            // one padding row before: y 0, ky 0 gives iy -1.
            const int iy = y * p.stride_h - ph.before + ky * p.dilation_h;
            if (iy < 0 || iy >= in_h) continue;
            for (int kx = 0; kx < k_w; ++kx) {
              const int ix = x * p.stride_w - pw.before + kx * p.dilation_w;
              if (ix < 0 || ix >= in_w) continue;
              const float* i_px = in.data + ((static_cast<std::size_t>(n) * in_h + iy) * in_w + ix) * in_c;
              const float* f = filter.data + ((static_cast<std::size_t>(o) * k_h + ky) * k_w + kx) * in_c;
              for (int c = 0; c < in_c; ++c) acc += i_px[c] * f[c];
            }
          }
          o_px[o] = activate(acc, p.activation);
        }
      }
    }
  }
}

}  // namespace landmarker::kernels
