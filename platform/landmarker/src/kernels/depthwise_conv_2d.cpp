/*
 * Reference depthwise convolution over NHWC input: every output channel reads one input channel,
 * oc / mult, so each input channel feeds mult outputs. The output pixel itself is the accumulator:
 * bias first, then the in-bounds taps, then the activation.
 */
#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {

void depthwise_conv_2d(const TensorView& in, const TensorView& filter, const TensorView& bias,
                       const ConvParams& p, OutView out) {
  const int n_batch = in.shape[0], in_h = in.shape[1], in_w = in.shape[2], in_c = in.shape[3];
  // Filter layout [1, k_h, k_w, out_c]: one tap's weights for all output channels are contiguous.
  const int k_h = filter.shape[1], k_w = filter.shape[2], out_c = filter.shape[3];
  // E.g. in_c 8, out_c 16: mult 2, so outputs 0 and 1 both read input 0.
  const int mult = out_c / in_c;
  const int out_h = out.shape[1], out_w = out.shape[2];
  const PadAmount ph = compute_padding(p.padding, in_h, k_h, p.stride_h, p.dilation_h);
  const PadAmount pw = compute_padding(p.padding, in_w, k_w, p.stride_w, p.dilation_w);
  for (int n = 0; n < n_batch; ++n) {
    for (int y = 0; y < out_h; ++y) {
      for (int x = 0; x < out_w; ++x) {
        float* o_px = out.data + ((static_cast<std::size_t>(n) * out_h + y) * out_w + x) * out_c;
        for (int oc = 0; oc < out_c; ++oc) o_px[oc] = bias.data ? bias.data[oc] : 0.0f;
        for (int ky = 0; ky < k_h; ++ky) {
          const int iy = y * p.stride_h - ph.before + ky * p.dilation_h;
          // Out-of-bounds taps are skipped, so padding counts as zero.
          if (iy < 0 || iy >= in_h) continue;
          for (int kx = 0; kx < k_w; ++kx) {
            const int ix = x * p.stride_w - pw.before + kx * p.dilation_w;
            if (ix < 0 || ix >= in_w) continue;
            const float* i_px = in.data + ((static_cast<std::size_t>(n) * in_h + iy) * in_w + ix) * in_c;
            const float* f = filter.data + (static_cast<std::size_t>(ky) * k_w + kx) * out_c;
            for (int oc = 0; oc < out_c; ++oc) o_px[oc] += i_px[oc / mult] * f[oc];
          }
        }
        for (int oc = 0; oc < out_c; ++oc) o_px[oc] = activate(o_px[oc], p.activation);
      }
    }
  }
}

}  // namespace landmarker::kernels
