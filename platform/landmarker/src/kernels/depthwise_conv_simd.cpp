/*
 * Prepares and runs the vectorised depthwise convolution for 3x3 or 5x5 kernels. supports() admits
 * only the shapes the row kernels handle; the constructor folds the padding into a DepthwiseJob
 * and repacks weights and bias into lane-wide channel blocks; compute_rows() adds the per-call
 * buffers and hands a row range to the AVX2 or AVX-512 kernel.
 */
#include "landmarker/kernels/depthwise_conv_simd.h"

#include <algorithm>

namespace landmarker::kernels {

bool DepthwiseConvSimd::supports(const Shape& in, const Shape& filter, const ConvParams& p) {
  if (in.size() != 4 || filter.size() != 4 || filter[0] != 1) return false;
  const int k = filter[1];
  if ((k != 3 && k != 5) || filter[2] != k || filter[3] != in[3] || in[3] <= 0) return false;
  // Equal strides of 1 or 2: together with k these pick one of the four kernel variants.
  if (p.stride_h != p.stride_w || (p.stride_h != 1 && p.stride_h != 2)) return false;
  // The kernels know these two activations; a new one must be taught to them first.
  if (p.activation != Activation::None && p.activation != Activation::Relu6) return false;
  return p.dilation_h == 1 && p.dilation_w == 1;
}

DepthwiseConvSimd::DepthwiseConvSimd(SimdPath path, const Shape& in, const TensorView& filter, const TensorView& bias,
                                     const ConvParams& p, const SpatialPad& before)
    : path_(path), batch_(in[0]) {
  const int k = filter.shape[1];
  const int lanes = path == SimdPath::Avx512 ? 16 : 8;
  // Padding is computed over the input plus the border already given in before, so out_h and out_w
  // come from that enlarged extent.
  const PadAmount ph = compute_padding(p.padding, before.top + in[1] + before.bottom, k, p.stride_h, 1);
  const PadAmount pw = compute_padding(p.padding, before.left + in[2] + before.right, k, p.stride_w, 1);
  job_.kernel = k;
  job_.stride = p.stride_h;
  job_.in_h = in[1];
  job_.in_w = in[2];
  job_.pad_top = before.top + ph.before;
  job_.pad_left = before.left + pw.before;
  job_.padded_w = before.left + in[2] + before.right + pw.before + pw.after;
  job_.channels = in[3];
  // E.g. 20 channels with AVX2's 8 lanes round up to 24.
  job_.padded_channels = (in[3] + lanes - 1) / lanes * lanes;
  job_.out_h = ph.out;
  job_.out_w = pw.out;
  job_.relu6 = p.activation == Activation::Relu6;

  const std::size_t c = static_cast<std::size_t>(job_.channels), cp = static_cast<std::size_t>(job_.padded_channels);
  const std::size_t row = static_cast<std::size_t>(job_.padded_w) * cp;
  job_.ring_stride = (row + 15) / 16 * 16;  // every ring row on a 64-byte boundary
  // Weights block by block: [channel block][tap][lane].
  const std::size_t taps = static_cast<std::size_t>(k * k), l = static_cast<std::size_t>(lanes);
  weights_ = AlignedFloats(taps * cp);
  // E.g. AVX2, 3x3: channel 10, tap 4 lands at (1*9 + 4)*8 + 2.
  for (std::size_t ch = 0; ch < c; ++ch)
    for (std::size_t tap = 0; tap < taps; ++tap)
      weights_.data()[(ch / l * taps + tap) * l + ch % l] = filter.data[tap * c + ch];
  bias_ = AlignedFloats(cp);
  // Only the real channels are copied; lanes up to the padded count are not written here.
  if (bias.data) std::copy_n(bias.data, c, bias_.data());
  zero_row_ = AlignedFloats(job_.ring_stride);
  job_.weights = weights_.data();
  job_.bias = bias_.data();
  job_.zero_row = zero_row_.data();
}

void DepthwiseConvSimd::compute_rows(const float* in, float* out, int first, int count, float* scratch,
                                     const RowSource& source, const RowSink& sink) const {
  // The per-call pointers go into a copy, leaving job_ unchanged.
  DepthwiseJob job = job_;
  job.in = in;
  job.source = source;
  job.sink = sink;
  // scratch holds the ring first; the row buffer used with a sink starts right after it.
  job.row = scratch + ring_floats();
  job.out = out;
  job.ring = scratch;
#if defined(__x86_64__) || defined(__i386__)
  if (path_ == SimdPath::Avx512) depthwise_rows_avx512(job, first, count);
  else depthwise_rows_avx2(job, first, count);
#else
  (void)job, (void)first, (void)count;
#endif
}

}  // namespace landmarker::kernels
