/*
 * Counts multiply-adds of the graph's Conv2D and DepthwiseConv2D ops; other ops add nothing here.
 */
#include "graph_cost.h"

namespace landmarker::detail {

std::uint64_t count_multiply_adds(const Graph& graph) {
  std::uint64_t total = 0;
  for (const Op& op : graph.ops) {
    if (op.type != OpType::Conv2D && op.type != OpType::DepthwiseConv2D) continue;
    const auto& f = graph.tensors[static_cast<std::size_t>(op.inputs[1])].shape;  // [O|1, KH, KW, I|C]
    const auto& out = graph.tensors[static_cast<std::size_t>(op.output)].shape;
    std::uint64_t per_output = static_cast<std::uint64_t>(f[1]) * static_cast<std::uint64_t>(f[2]);
    // Only Conv2D sums over input channels: a 3x3 filter over 16 channels costs 144 per output
    // value, a depthwise one 9.
    if (op.type == OpType::Conv2D) per_output *= static_cast<std::uint64_t>(f[3]);
    total += per_output * kernels::element_count(out);
  }
  return total;
}

}  // namespace landmarker::detail
