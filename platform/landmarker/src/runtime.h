#pragma once
// Runs a checked, pruned Graph: runs of XNNPACK-capable ops become one XNNPACK runtime
// each; concatenations and any node XNNPACK refuses run on the reference kernels.
#include <memory>
#include <vector>

#include <pthreadpool.h>
#include <xnnpack.h>

#include "graph.h"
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
    XnnRuntime xnn;  // null: reference kernels
  };

  bool xnnpack_accepts(const Op& op) const;
  void plan(Backend backend);
  bool plan_steps(std::vector<bool>& fast);
  XnnRuntime build_segment(std::size_t first, std::size_t count, const std::vector<bool>& external);

  Graph graph_;
  std::string name_;
  TensorStore store_;
  ThreadPool pool_;  // before steps_: the segments use it until they are gone
  std::vector<Step> steps_;
};

}  // namespace landmarker::detail
