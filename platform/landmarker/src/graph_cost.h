#pragma once
#include <cstdint>

#include "graph.h"

namespace landmarker::detail {

// Multiply-adds of one invoke of the convolutions, zero weights included: the figure a
// model's time is measured against.
std::uint64_t count_multiply_adds(const Graph& graph);

}  // namespace landmarker::detail
