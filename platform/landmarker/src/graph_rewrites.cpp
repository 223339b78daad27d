#include "graph_rewrites.h"

#include <algorithm>
#include <memory>

#include "landmarker/dense_pointwise_conv.h"
#include "landmarker/sparse_pointwise_conv.h"

namespace landmarker::detail {

void split_shared_pads(Graph& graph) {
  for (std::size_t k = 0; k < graph.ops.size(); ++k) {
    if (graph.ops[k].type != OpType::Pad) continue;
    const int padded = graph.ops[k].output;
    if (std::count(graph.outputs.begin(), graph.outputs.end(), padded) > 0) continue;
    std::vector<std::size_t> users;
    bool all_convs = true;
    for (std::size_t u = k + 1; u < graph.ops.size(); ++u) {
      const Op& op = graph.ops[u];
      if (std::find(op.inputs.begin(), op.inputs.end(), padded) == op.inputs.end()) continue;
      users.push_back(u);
      all_convs = all_convs && (op.type == OpType::Conv2D || op.type == OpType::DepthwiseConv2D) &&
                  op.inputs[0] == padded &&
                  std::count(op.inputs.begin(), op.inputs.end(), padded) == 1;
    }
    if (users.size() < 2 || !all_convs) continue;
    // Each later user gets a copy of the pad right before it; walking back keeps the
    // earlier indices valid.
    for (std::size_t i = users.size(); i-- > 1;) {
      TensorInfo copy = graph.tensors[static_cast<std::size_t>(padded)];
      copy.name += "/" + std::to_string(i);
      graph.tensors.push_back(std::move(copy));
      Op pad = graph.ops[k];
      pad.output = static_cast<int>(graph.tensors.size()) - 1;
      graph.ops[users[i]].inputs[0] = pad.output;
      graph.ops.insert(graph.ops.begin() + static_cast<std::ptrdiff_t>(users[i]), std::move(pad));
    }
  }
}

void use_own_pointwise(Graph& graph) {
  for (Op& op : graph.ops) {
    if (op.type != OpType::Conv2D) continue;
    const TensorInfo& filter = graph.tensors[static_cast<std::size_t>(op.inputs[1])];
    const auto& f = filter.shape;  // [Cout, KH, KW, Cin]
    if (!filter.is_constant || f[1] != 1 || f[2] != 1 || op.params.conv.stride_h != 1 || op.params.conv.stride_w != 1)
      continue;
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    if (bias >= 0 && !graph.tensors[static_cast<std::size_t>(bias)].is_constant) continue;
    const std::vector<float> none;
    const std::vector<float>& b = bias >= 0 ? graph.tensors[static_cast<std::size_t>(bias)].data : none;
    const bool dense_here = kernels::DensePointwiseConv::pays_here(f[0]);
    // Under eight nonzeros per output channel the sparse kernel's transposes cost more
    // than the dense kernel spends on the zeros.
    const auto nonzeros = std::count_if(filter.data.begin(), filter.data.end(), [](float w) { return w != 0.0f; });
    const std::size_t pixels = kernels::element_count(graph.tensors[static_cast<std::size_t>(op.output)].shape) /
                               static_cast<std::size_t>(f[0]);
    const auto act = op.params.conv.activation;
    if (kernels::SparsePointwiseConv::worth_it(filter.data) && !(dense_here && nonzeros < 8 * f[0])) {
      auto k = std::make_shared<const kernels::SparsePointwiseConv>(filter.data, b, f[3], f[0], act);
      op.own_kernel = [k, pixels](const float* in, float* out) { k->run(in, out, pixels); };
    } else if (dense_here) {
      auto k = std::make_shared<const kernels::DensePointwiseConv>(filter.data, b, f[3], f[0], act);
      op.own_kernel = [k, pixels](const float* in, float* out) { k->run(in, out, pixels); };
    }
  }
}

}  // namespace landmarker::detail
