#pragma once
// The model as the runtime sees it: float tensors with static shapes, constants already
// dequantized and densified, and one output per op.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "landmarker/reference_kernels.h"

namespace landmarker::kernels {
class DensePointwiseConv;
class StemConv;
}

namespace landmarker::detail {

enum class OpType { Add, Concatenation, Conv2D, DepthwiseConv2D, DepthToSpace, Logistic, MaxPool2D, Pad, Reshape, ResizeBilinear };

const char* op_name(OpType type);

struct OpParams {
  kernels::ConvParams conv;          // Conv2D, DepthwiseConv2D
  kernels::PoolParams pool;          // MaxPool2D
  kernels::Activation activation = kernels::Activation::None;  // Add
  int axis = 0;                      // Concatenation (non-negative)
  int block_size = 0;                // DepthToSpace
  bool align_corners = false;        // ResizeBilinear
  bool half_pixel_centers = false;
  std::vector<int> pad_before, pad_after;  // Pad
};

struct Op {
  OpType type;
  std::vector<int> inputs;  // tensor indices of the data inputs (constants included), -1 = absent
  int output = -1;
  OpParams params;
  // Set when the op runs on a kernel of our own instead of the fast runtime's: reads the
  // op's first input, writes its output.
  std::function<void(const float* in, float* out)> own_kernel;
  // The dense 1x1 kernel behind own_kernel, if that is what it runs: a depthwise op
  // after it can take its rows straight from it.
  std::shared_ptr<const kernels::DensePointwiseConv> pointwise;
  // Likewise the first-layer kernel.
  std::shared_ptr<const kernels::StemConv> stem;
};

struct TensorInfo {
  std::string name;
  std::vector<int> shape;
  bool is_constant = false;
  std::vector<float> data;  // constants only
};

struct Graph {
  std::vector<TensorInfo> tensors;
  std::vector<Op> ops;  // execution order
  int input = -1;
  std::vector<int> outputs;
};

// The index of the op that writes tensor `t`, or -1 (the input, constants).
inline int producer_of(const Graph& graph, int t) {
  for (std::size_t k = 0; k < graph.ops.size(); ++k)
    if (graph.ops[k].output == t) return static_cast<int>(k);
  return -1;
}

// A pad op that adds zeros around height and width only: what a convolution's own
// border can take over.
inline bool pads_only_height_and_width(const Op& op) {
  const auto& b = op.params.pad_before;
  const auto& a = op.params.pad_after;
  return op.type == OpType::Pad && b.size() == 4 && a.size() == 4 && b[0] == 0 && a[0] == 0 && b[3] == 0 && a[3] == 0;
}

// Verifies and reads a model file; `name` labels the errors. Throws LandmarkerError.
Graph read_graph(const std::vector<std::uint8_t>& bytes, const std::string& name);

// Checks every op's operands and output shape against what the op computes.
void check_graph(const Graph& graph, const std::string& name);

// Keeps only the ops that `output_names` need (empty = the model's outputs), in order.
void prune_graph(Graph& graph, const std::vector<std::string>& output_names, const std::string& name);

}  // namespace landmarker::detail
