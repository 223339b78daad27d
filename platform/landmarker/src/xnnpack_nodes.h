#pragma once
#include <xnnpack.h>

#include "graph.h"

namespace landmarker::detail {

// Defines `op` in `subgraph`, its tensors identified by their graph index (the values
// must already be defined). Returns XNNPACK's verdict; a refusal leaves the op to the
// reference kernels.
xnn_status define_xnnpack_node(xnn_subgraph_t subgraph, const Graph& graph, const Op& op);

// Defines tensor `t` as a value of `subgraph`: constants with their data, the others
// external when `flags` says so.
xnn_status define_xnnpack_value(xnn_subgraph_t subgraph, const Graph& graph, int t, std::uint32_t flags);

}  // namespace landmarker::detail
