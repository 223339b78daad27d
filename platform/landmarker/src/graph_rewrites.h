#pragma once
#include "graph.h"

namespace landmarker::detail {

// Gives each convolution fed by a shared zero pad a pad of its own, so the fast runtime
// can fold every pad into its convolution.
void split_shared_pads(Graph& graph);

// Moves the 1x1 convolutions onto kernels of our own where they pay: the sparse kernel
// for filters that are mostly zero, the dense one where this CPU runs it faster.
void use_own_pointwise(Graph& graph);

}  // namespace landmarker::detail
