/*
 * Translates graph tensors and ops into XNNPACK subgraph definitions, using each tensor's graph
 * index as its value id. define_xnnpack_value attaches constant data and drops the external flags
 * for constants. define_xnnpack_node maps each op type to its xnn_define_* call with the fused
 * activation as an output clamp. Any op it cannot express gets xnn_status_unsupported_parameter.
 */
#include "xnnpack_nodes.h"

#include <limits>
#include <vector>

namespace landmarker::detail {

namespace {

struct Range {
  float min, max;
};

Range range_of(kernels::Activation a) {
  // Only Relu6 clamps, to [0, 6]; any other activation value gets an unbounded range.
  if (a == kernels::Activation::Relu6) return {0.0f, 6.0f};
  return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
}

// A negative index, such as -1 for an absent bias, becomes XNNPACK's no-value id.
std::uint32_t id(int t) { return t < 0 ? XNN_INVALID_VALUE_ID : static_cast<std::uint32_t>(t); }

}  // namespace

xnn_status define_xnnpack_value(xnn_subgraph_t subgraph, const Graph& graph, int t, std::uint32_t flags) {
  const TensorInfo& info = graph.tensors[static_cast<std::size_t>(t)];
  // The rank is checked before the int dimensions are widened into the size_t array XNNPACK takes.
  if (info.shape.size() > XNN_MAX_TENSOR_DIMS) return xnn_status_unsupported_parameter;
  std::vector<std::size_t> dims(info.shape.begin(), info.shape.end());
  std::uint32_t out_id = 0;
  return xnn_define_tensor_value(subgraph, xnn_datatype_fp32, dims.size(), dims.data(),
                                 info.is_constant ? info.data.data() : nullptr, id(t),
                                 info.is_constant ? 0 : flags, &out_id);
}

xnn_status define_xnnpack_node(xnn_subgraph_t subgraph, const Graph& graph, const Op& op) {
  const auto& shape = [&](int t) -> const std::vector<int>& { return graph.tensors[static_cast<std::size_t>(t)].shape; };
  const OpParams& p = op.params;
  const std::uint32_t in = id(op.inputs[0]);
  const std::uint32_t out = id(op.output);
  switch (op.type) {
    case OpType::Conv2D:
    case OpType::DepthwiseConv2D: {
      const auto& f = shape(op.inputs[1]);
      // Without a third input the bias id becomes XNN_INVALID_VALUE_ID through id().
      const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
      // Input is NHWC and the filter is [out, h, w, in], so index 1 is height and index 2 is width
      // for both.
      const auto ph = kernels::compute_padding(p.conv.padding, shape(op.inputs[0])[1], f[1], p.conv.stride_h, p.conv.dilation_h);
      const auto pw = kernels::compute_padding(p.conv.padding, shape(op.inputs[0])[2], f[2], p.conv.stride_w, p.conv.dilation_w);
      const Range r = range_of(p.conv.activation);
      if (op.type == OpType::Conv2D) {
        // XNNPACK takes padding as top, right, bottom, left, hence the crossed order. Conv2D uses
        // one group, f[3] input channels and f[0] output channels.
        return xnn_define_convolution_2d(subgraph, ph.before, pw.after, ph.after, pw.before, f[1], f[2], p.conv.stride_h,
                                         p.conv.stride_w, p.conv.dilation_h, p.conv.dilation_w, 1, f[3], f[0], r.min,
                                         r.max, in, id(op.inputs[1]), id(bias), out, 0);
      }
      // The depth multiplier is filter channels over input channels: for example, f[3] = 64 and
      // in_c = 32 give 2.
      const int in_c = shape(op.inputs[0])[3];
      return xnn_define_depthwise_convolution_2d(subgraph, ph.before, pw.after, ph.after, pw.before, f[1], f[2],
                                                 p.conv.stride_h, p.conv.stride_w, p.conv.dilation_h, p.conv.dilation_w,
                                                 f[3] / in_c, in_c, r.min, r.max, in, id(op.inputs[1]), id(bias), out, 0);
    }
    case OpType::MaxPool2D: {
      const Range r = range_of(p.pool.activation);
      // SAME padding is left to XNNPACK through the flag, so the explicit paddings are passed as
      // zero. Dilation is fixed at 1.
      const std::uint32_t flags = p.pool.padding == kernels::Padding::Same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0;
      return xnn_define_max_pooling_2d(subgraph, 0, 0, 0, 0, p.pool.filter_h, p.pool.filter_w, p.pool.stride_h,
                                       p.pool.stride_w, 1, 1, r.min, r.max, in, out, flags);
    }
    case OpType::Add: {
      const Range r = range_of(p.activation);
      return xnn_define_add2(subgraph, r.min, r.max, in, id(op.inputs[1]), out, 0);
    }
    case OpType::DepthToSpace:
      return xnn_define_depth_to_space(subgraph, in, out, p.block_size, 0);
    case OpType::Logistic:
      return xnn_define_sigmoid(subgraph, in, out, 0);
    case OpType::Pad: {
      if (p.pad_before.size() > XNN_MAX_TENSOR_DIMS) return xnn_status_unsupported_parameter;
      // Dimensions beyond the pad rank stay zero.
      std::size_t before[XNN_MAX_TENSOR_DIMS] = {}, after[XNN_MAX_TENSOR_DIMS] = {};
      for (std::size_t d = 0; d < p.pad_before.size(); ++d) {
        before[d] = static_cast<std::size_t>(p.pad_before[d]);
        after[d] = static_cast<std::size_t>(p.pad_after[d]);
      }
      // Padding value is 0.0f.
      return xnn_define_static_constant_pad(subgraph, before, after, 0.0f, in, out, 0);
    }
    case OpType::Reshape: {
      // The target is the output tensor's static shape.
      const auto& s = shape(op.output);
      std::vector<std::size_t> dims(s.begin(), s.end());
      return xnn_define_static_reshape(subgraph, dims.size(), dims.data(), in, out, 0);
    }
    case OpType::ResizeBilinear: {
      std::uint32_t flags = 0;
      // align_corners takes precedence. Neither it nor half_pixel_centers selects legacy mode, and
      // half-pixel centres alone need no flag.
      if (p.align_corners) flags = XNN_FLAG_ALIGN_CORNERS;
      else if (!p.half_pixel_centers) flags = XNN_FLAG_TENSORFLOW_LEGACY_MODE;
      const auto& s = shape(op.output);
      // Output height and width come from NHWC indices 1 and 2.
      return xnn_define_static_resize_bilinear_2d(subgraph, s[1], s[2], in, out, flags);
    }
    case OpType::Concatenation:
      break;  // no such node in this XNNPACK; the host copies
  }
  // Any op type not handled above also ends here.
  return xnn_status_unsupported_parameter;
}

}  // namespace landmarker::detail
