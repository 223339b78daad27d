#pragma once
// Runs a checked, pruned Graph: runs of XNNPACK-capable ops become one XNNPACK runtime
// each; depthwise convolutions run on our own vector kernels where the CPU has them;
// concatenations and any node XNNPACK refuses run on the reference kernels.
#include <memory>
#include <vector>

#include <pthreadpool.h>
#include <xnnpack.h>

#include "graph.h"
#include "landmarker/kernels/aligned_floats.h"
#include "landmarker/kernels/depthwise_conv_simd.h"
#include "landmarker/model.h"
#include "tensor_store.h"

namespace landmarker::detail {

struct XnnSubgraphDelete {
  void operator()(xnn_subgraph_t s) const { xnn_delete_subgraph(s); }
};
struct XnnRuntimeDelete {
  void operator()(xnn_runtime_t r) const { xnn_delete_runtime(r); }
};
struct ThreadPoolDelete {
  void operator()(pthreadpool_t p) const { pthreadpool_destroy(p); }
};
using XnnSubgraph = std::unique_ptr<xnn_subgraph, XnnSubgraphDelete>;
using XnnRuntime = std::unique_ptr<xnn_runtime, XnnRuntimeDelete>;
using ThreadPool = std::unique_ptr<pthreadpool, ThreadPoolDelete>;

class Runtime {
 public:
  Runtime(Graph graph, Backend backend, int num_threads, const std::string& name);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const Graph& graph() const { return graph_; }
  float* buffer(int t) { return store_.write(t); }
  const float* buffer(int t) const { return store_.read(t); }
  void invoke();

 private:
  struct Step {
    std::size_t first_op = 0, op_count = 0;
    int input = -1;                                    // of the first op, past a folded pad
    XnnRuntime xnn;                                    // an XNNPACK segment, or
    std::unique_ptr<kernels::DepthwiseConvSimd> own;   // one op on our kernels, or
                                                       // neither: reference kernels
    int source = -1;  // the 1x1 or first-layer op whose rows an own op makes as it goes, reading `input`
    int sink = -1;    // the dense 1x1 op that takes an own op's rows as they are made
  };

  // Per op: where it runs, the pad op folded into an own op, and the 1x1 ops that make
  // its input rows and take its output rows (-1: none).
  struct Plan {
    std::vector<bool> fast, own, folded;
    std::vector<int> pad_of, source_of, sink_of;
  };

  bool xnnpack_accepts(const Op& op) const;
  bool own_kernel_accepts(const Op& op) const;
  // `uses`: how many op inputs and model outputs use each tensor.
  // The index of the pad op that only feeds `op` and only pads height and width, or -1.
  int foldable_pad(const Op& op, const std::vector<int>& uses) const;
  // The index of the dense 1x1 or first-layer op that only feeds the own op `op` (past
  // its folded pad `pad`), or -1.
  int fusable_pointwise(const Op& op, int pad, const std::vector<int>& uses) const;
  // The index of the dense 1x1 op that alone reads what the own op `op` makes, or -1.
  int fusable_sink(const Op& op, const std::vector<int>& uses) const;
  void plan(Backend backend);
  bool plan_steps(Plan& plan);
  std::unique_ptr<kernels::DepthwiseConvSimd> make_own_kernel(std::size_t op, int pad) const;
  XnnRuntime build_segment(std::size_t first, std::size_t count, const std::vector<bool>& external);
  void run_own(const Step& step);

  Graph graph_;
  std::string name_;
  TensorStore store_;
  kernels::SimdPath simd_ = kernels::SimdPath::None;
  ThreadPool pool_;  // before steps_: the segments use it until they are gone
  std::vector<Step> steps_;
  std::size_t threads_ = 1;
  std::size_t scratch_slice_ = 0;   // floats of scratch one thread needs for any own op
  kernels::AlignedFloats scratch_;  // one slice per thread
};

}  // namespace landmarker::detail
