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

class Runtime {
 public:
  Runtime(Graph graph, Backend backend, int num_threads, const std::string& name);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const Graph& graph() const { return graph_; }
  float* buffer(int t) { return store_.write(t); }
  const float* buffer(int t) const { return store_.read(t); }
  void invoke();

 private:
  struct Step {
    std::size_t first_op = 0, op_count = 0;
    xnn_runtime_t xnn = nullptr;  // null: reference kernels
  };

  bool xnnpack_accepts(const Op& op) const;
  void plan(Backend backend);
  bool plan_steps(std::vector<bool>& fast);
  xnn_runtime_t build_segment(std::size_t first, std::size_t count, const std::vector<bool>& external);

  Graph graph_;
  std::string name_;
  TensorStore store_;
  std::vector<Step> steps_;
  pthreadpool_t pool_ = nullptr;
};

}  // namespace landmarker::detail
