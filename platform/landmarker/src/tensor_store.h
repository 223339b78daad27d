#pragma once
// Float storage for the tensors the host code touches. Each buffer carries the tail
// bytes XNNPACK may read past the end.
#include <cstddef>
#include <vector>

#include "graph.h"

namespace landmarker::detail {

class TensorStore {
 public:
  explicit TensorStore(const Graph& graph) : graph_(graph), buffers_(graph.tensors.size()) {}

  void allocate(int t);
  bool has(int t) const { return !buffers_[static_cast<std::size_t>(t)].empty(); }
  // Constants read from the graph, activations from their buffer.
  const float* read(int t) const;
  float* write(int t) { return buffers_[static_cast<std::size_t>(t)].data(); }
  std::size_t allocated_floats() const { return allocated_; }

 private:
  const Graph& graph_;
  std::vector<std::vector<float>> buffers_;
  std::size_t allocated_ = 0;
};

// Runs one op with the reference kernels, reading and writing `store`.
void run_reference_op(const Graph& graph, const Op& op, TensorStore& store);

}  // namespace landmarker::detail
