#pragma once
// Float storage for the tensors the host code touches, in one 64-byte-aligned arena.
// Tensors whose lifetimes (in steps of the plan) do not overlap share memory, so the
// data a model passes on stays in cache however finely the plan is cut. Each tensor
// carries the tail bytes XNNPACK may read past its end.
#include <cstddef>
#include <vector>

#include "graph.h"
#include "landmarker/kernels/aligned_floats.h"

namespace landmarker::detail {

class TensorStore {
 public:
  explicit TensorStore(const Graph& graph) : graph_(graph), slots_(graph.tensors.size()) {}

  // Forgets every request and placement.
  void clear();
  // Tensor `t` is written or read from step `first` to step `last`, both included.
  void request(int t, int first, int last);
  // Places the requested tensors in a zeroed arena; pointers hold until clear().
  void commit();

  // Constants read from the graph, activations from the arena.
  const float* read(int t) const;
  float* write(int t) { return arena_.data() + slots_[static_cast<std::size_t>(t)].offset; }

 private:
  struct Slot {
    bool requested = false;
    int first = 0, last = 0;
    std::size_t size = 0, offset = 0;
  };
  const Graph& graph_;
  std::vector<Slot> slots_;
  kernels::AlignedFloats arena_;
};

// Runs one op with the reference kernels, reading and writing `store`.
void run_reference_op(const Graph& graph, const Op& op, TensorStore& store);

}  // namespace landmarker::detail
