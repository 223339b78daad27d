#pragma once
#include "graph.h"

namespace landmarker::detail {

// Gives each convolution fed by a shared zero pad a pad of its own, so the fast runtime
// can fold every pad into its convolution.
void split_shared_pads(Graph& graph);

// Moves the 1x1 convolutions whose filters are mostly zero onto the sparse kernel.
void use_sparse_pointwise(Graph& graph);

}  // namespace landmarker::detail
