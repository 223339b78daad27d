/*
 * Runs one graph op on the reference kernels, reading inputs and writing the output through the
 * tensor store.
 */
#include <vector>

#include "tensor_store.h"

namespace landmarker::detail {

void run_reference_op(const Graph& graph, const Op& op, TensorStore& store) {
  using namespace kernels;
  // A negative index marks an absent optional input, such as a missing bias, and yields an empty
  // view.
  auto view = [&](int t) {
    if (t < 0) return TensorView{};
    return TensorView{store.read(t), graph.tensors[static_cast<std::size_t>(t)].shape};
  };
  const TensorView in = view(op.inputs[0]);
  const OutView out{store.write(op.output), graph.tensors[static_cast<std::size_t>(op.output)].shape};
  const OpParams& p = op.params;
  switch (op.type) {
    case OpType::Add:
      add(in, view(op.inputs[1]), p.activation, out);
      break;
    case OpType::Concatenation: {
      std::vector<TensorView> ins;
      for (int t : op.inputs) ins.push_back(view(t));
      concatenation(ins, p.axis, out);
      // The concatenation kernel takes no activation, so it is applied afterwards in place over
      // every output element.
      if (p.activation != Activation::None) {
        const std::size_t n = element_count(out.shape);
        for (std::size_t i = 0; i < n; ++i) out.data[i] = activate(out.data[i], p.activation);
      }
      break;
    }
    case OpType::Conv2D:
      // A prebuilt kernel gets only the input and output buffers, so it must already hold its own
      // weights and bias.
      if (op.own_kernel) {
        op.own_kernel(in.data, out.data);
        break;
      }
      // Without a third input the bias index is -1, which gives an empty view.
      conv_2d(in, view(op.inputs[1]), view(op.inputs.size() > 2 ? op.inputs[2] : -1), p.conv, out);
      break;
    case OpType::DepthwiseConv2D:
      depthwise_conv_2d(in, view(op.inputs[1]), view(op.inputs.size() > 2 ? op.inputs[2] : -1), p.conv, out);
      break;
    case OpType::DepthToSpace:
      depth_to_space(in, p.block_size, out);
      break;
    case OpType::Logistic:
      logistic(in, out);
      break;
    case OpType::MaxPool2D:
      max_pool_2d(in, p.pool, out);
      break;
    case OpType::Pad:
      pad(in, p.pad_before, p.pad_after, out);
      break;
    case OpType::Reshape:
      reshape(in, out);
      break;
    case OpType::ResizeBilinear:
      resize_bilinear(in, p.align_corners, p.half_pixel_centers, out);
      break;
  }
}

}  // namespace landmarker::detail
