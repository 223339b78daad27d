/*
 * Rewrites a graph so its convolutions run faster. split_shared_pads inserts a copy of a shared
 * Pad before each later convolution that reads it. use_own_kernels then gives constant-weight
 * Conv2D ops own_kernel callbacks: a stem kernel that may absorb a private spatial pad, or a
 * sparse or dense kernel for 1x1 and whole-input filters. Absorbed pads are erased only after the
 * loop.
 */
#include "graph_rewrites.h"

#include <algorithm>
#include <memory>

#include "landmarker/dense_pointwise_conv.h"
#include "landmarker/sparse_pointwise_conv.h"
#include "landmarker/stem_conv.h"

namespace landmarker::detail {

namespace {

// Op `p` zero-pads only height and width, and op `user` alone reads what it makes.
bool only_a_spatial_pad_for(const Graph& graph, std::size_t p, std::size_t user) {
  const Op& pad = graph.ops[p];
  if (!pads_only_height_and_width(pad)) return false;
  // Absorbing removes the pad op, so its tensor must be no graph output and have no reader but
  // `user`, which reads it once.
  if (std::count(graph.outputs.begin(), graph.outputs.end(), pad.output) > 0) return false;
  for (std::size_t k = 0; k < graph.ops.size(); ++k)
    if (k != user && std::count(graph.ops[k].inputs.begin(), graph.ops[k].inputs.end(), pad.output) > 0) return false;
  return std::count(graph.ops[user].inputs.begin(), graph.ops[user].inputs.end(), pad.output) == 1;
}

}  // namespace

void split_shared_pads(Graph& graph) {
  for (std::size_t k = 0; k < graph.ops.size(); ++k) {
    if (graph.ops[k].type != OpType::Pad) continue;
    const int padded = graph.ops[k].output;
    if (std::count(graph.outputs.begin(), graph.outputs.end(), padded) > 0) continue;
    std::vector<std::size_t> users;
    bool all_convs = true;
    // Readers are looked for only after the pad, as producers precede their consumers in
    // graph.ops.
    for (std::size_t u = k + 1; u < graph.ops.size(); ++u) {
      const Op& op = graph.ops[u];
      if (std::find(op.inputs.begin(), op.inputs.end(), padded) == op.inputs.end()) continue;
      users.push_back(u);
      // Copies replace inputs[0] alone, so every reader must be a convolution taking the pad there
      // and nowhere else.
      all_convs = all_convs && (op.type == OpType::Conv2D || op.type == OpType::DepthwiseConv2D) &&
                  op.inputs[0] == padded &&
                  std::count(op.inputs.begin(), op.inputs.end(), padded) == 1;
    }
    if (users.size() < 2 || !all_convs) continue;
    // Each later user gets a copy of the pad right before it; walking back keeps the
    // earlier indices valid.
    for (std::size_t i = users.size(); i-- > 1;) {
      // With readers at 5, 7 and 9, a copy goes in at 9 (that reader moves to 10), then one at 7,
      // and 5 keeps the original; the outer loop later meets each copy, which has one reader and
      // is skipped.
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

void use_own_kernels(Graph& graph) {
  std::vector<std::size_t> dropped;
  for (std::size_t k = 0; k < graph.ops.size(); ++k) {
    Op& op = graph.ops[k];
    if (op.type != OpType::Conv2D) continue;
    const TensorInfo& filter = graph.tensors[static_cast<std::size_t>(op.inputs[1])];
    const auto& f = filter.shape;  // [Cout, KH, KW, Cin]
    // A bias is used only when it is constant too, since its values are handed to the kernel when
    // it is built.
    const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
    if (!filter.is_constant || (bias >= 0 && !graph.tensors[static_cast<std::size_t>(bias)].is_constant)) continue;
    const std::vector<float> none;
    const std::vector<float>& b = bias >= 0 ? graph.tensors[static_cast<std::size_t>(bias)].data : none;
    const kernels::ConvParams& c = op.params.conv;
    if (graph.tensors[static_cast<std::size_t>(op.inputs[0])].shape[0] == 1 && c.padding == kernels::Padding::Valid &&
        c.dilation_h == 1 && c.dilation_w == 1 && kernels::StemConv::pays_here(f)) {
      // The fast runtime pads a three-channel picture slowly: the kernel takes the pad over.
      kernels::SpatialPad pad;
      const int producer = producer_of(graph, op.inputs[0]);
      // Pad amounts at indices 1 and 2 are height and width; the op then reads the pad's input
      // directly.
      if (producer >= 0 && only_a_spatial_pad_for(graph, static_cast<std::size_t>(producer), k)) {
        const Op& p = graph.ops[static_cast<std::size_t>(producer)];
        pad = {.top = p.params.pad_before[1], .bottom = p.params.pad_after[1], .left = p.params.pad_before[2],
               .right = p.params.pad_after[2]};
        op.inputs[0] = p.inputs[0];
        // Erased after the loop, since erasing now would shift k and the indices of later ops.
        dropped.push_back(static_cast<std::size_t>(producer));
      }
      // Read after the rewiring, so with an absorbed pad the kernel gets the unpadded input's
      // shape.
      const auto& in_shape = graph.tensors[static_cast<std::size_t>(op.inputs[0])].shape;
      auto kernel = std::make_shared<const kernels::StemConv>(filter.data, f, b, in_shape, c, pad);
      op.own_kernel = [kernel](const float* in, float* out) { kernel->run(in, out); };
      op.stem = kernel;
      continue;
    }
    // A filter as large as its input, unpadded, is a 1x1 over all the input's values: the
    // model's last layers, which the fast runtime runs as slow single-row products.
    const auto& in_shape = graph.tensors[static_cast<std::size_t>(op.inputs[0])].shape;
    const bool whole = c.padding == kernels::Padding::Valid && c.dilation_h == 1 && c.dilation_w == 1 &&
                       f[1] == in_shape[1] && f[2] == in_shape[2];
    if (!whole && (f[1] != 1 || f[2] != 1 || c.stride_h != 1 || c.stride_w != 1)) continue;
    // A whole-input filter takes its input as one pixel of KH*KW*Cin values: a 7x7x32 filter gives
    // cin 1568.
    const int cin = whole ? f[1] * f[2] * f[3] : f[3];
    const bool dense_here = kernels::DensePointwiseConv::pays_here(f[0]);
    // Under eight nonzeros per output channel the sparse kernel's transposes cost more
    // than the dense kernel spends on the zeros.
    const auto nonzeros = std::count_if(filter.data.begin(), filter.data.end(), [](float w) { return w != 0.0f; });
    // Pixels per invoke are output values over output channels, so a 1x14x14x64 output gives 196.
    const std::size_t pixels = kernels::element_count(graph.tensors[static_cast<std::size_t>(op.output)].shape) /
                               static_cast<std::size_t>(f[0]);
    const auto act = op.params.conv.activation;
    // Sparse wins unless the dense kernel pays here and nonzeros fall under 8 per output channel:
    // 64 output channels with 400 nonzeros go dense.
    if (kernels::SparsePointwiseConv::worth_it(filter.data) && !(dense_here && nonzeros < 8 * f[0])) {
      auto kernel = std::make_shared<const kernels::SparsePointwiseConv>(filter.data, b, cin, f[0], act);
      op.own_kernel = [kernel, pixels](const float* in, float* out) { kernel->run(in, out, pixels); };
    } else if (dense_here) {
      auto kernel = std::make_shared<const kernels::DensePointwiseConv>(filter.data, b, cin, f[0], act);
      op.own_kernel = [kernel, pixels](const float* in, float* out) { kernel->run(in, out, pixels); };
      op.pointwise = kernel;
    }
  }
  // Descending, so each erase leaves the smaller indices still to erase unchanged.
  std::sort(dropped.rbegin(), dropped.rend());
  for (std::size_t k : dropped) graph.ops.erase(graph.ops.begin() + static_cast<std::ptrdiff_t>(k));
}

}  // namespace landmarker::detail
