#pragma once
#include "graph.h"

namespace landmarker::detail {

// Gives each convolution fed by a shared zero pad a pad of its own, so the fast runtime
// can fold every pad into its convolution.
void split_shared_pads(Graph& graph);

// Moves convolutions onto kernels of our own where they pay: 1x1s onto the sparse kernel
// when their filters are mostly zero, and onto the dense one, like a first layer's
// few-channel convolution onto the stem kernel, where this CPU runs it faster.
void use_own_kernels(Graph& graph);

}  // namespace landmarker::detail
