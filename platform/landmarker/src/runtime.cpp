#include "runtime.h"

#include <algorithm>
#include <string>

#include "xnnpack_nodes.h"

namespace landmarker::detail {

namespace {

// All activations together, whoever holds them: keeps a hostile file from taking the
// machine (the real models need about a tenth of this).
constexpr std::size_t kMaxActivationFloats = std::size_t{1} << 27;

XnnSubgraph create_subgraph(std::size_t values) {
  xnn_subgraph_t sg = nullptr;
  if (xnn_create_subgraph(static_cast<std::uint32_t>(values), 0, &sg) != xnn_status_success) return nullptr;
  return XnnSubgraph(sg);
}

}  // namespace

Runtime::Runtime(Graph graph, Backend backend, int num_threads, const std::string& name)
    : graph_(std::move(graph)), name_(name), store_(graph_) {
  if (backend == Backend::Xnnpack && xnn_initialize(nullptr) != xnn_status_success) backend = Backend::Reference;
  if (backend == Backend::Xnnpack && num_threads > 1) pool_.reset(pthreadpool_create(static_cast<std::size_t>(num_threads)));
  plan(backend);
}

bool Runtime::xnnpack_accepts(const Op& op) const {
  if (op.type == OpType::Concatenation) return false;
  const XnnSubgraph probe = create_subgraph(graph_.tensors.size());
  if (!probe) return false;
  for (int t : op.inputs)
    if (t >= 0 && define_xnnpack_value(probe.get(), graph_, t, XNN_VALUE_FLAG_EXTERNAL_INPUT) != xnn_status_success)
      return false;
  if (define_xnnpack_value(probe.get(), graph_, op.output, XNN_VALUE_FLAG_EXTERNAL_OUTPUT) != xnn_status_success)
    return false;
  return define_xnnpack_node(probe.get(), graph_, op) == xnn_status_success;
}

void Runtime::plan(Backend backend) {
  std::size_t activations = 0;
  for (const Op& op : graph_.ops) activations += kernels::element_count(graph_.tensors[static_cast<std::size_t>(op.output)].shape);
  if (activations > kMaxActivationFloats) throw LandmarkerError(name_ + ": the model needs too much working memory");
  std::vector<bool> fast(graph_.ops.size(), false);
  if (backend == Backend::Xnnpack)
    for (std::size_t k = 0; k < graph_.ops.size(); ++k) fast[k] = xnnpack_accepts(graph_.ops[k]);
  // XNNPACK may take each node alone yet refuse a run of them: those ops go to the
  // reference kernels and the plan is made again, since the tensors crossing change.
  while (!plan_steps(fast)) {
  }
}

bool Runtime::plan_steps(std::vector<bool>& fast) {
  steps_.clear();
  const std::size_t n_ops = graph_.ops.size();
  // Steps: maximal runs of fast ops, and one step per reference op.
  std::vector<int> step_of_op(n_ops);
  for (std::size_t k = 0; k < n_ops; ++k) {
    if (!fast[k] || steps_.empty() || !fast[k - 1]) steps_.push_back({k, 0, nullptr});
    ++steps_.back().op_count;
    step_of_op[k] = static_cast<int>(steps_.size()) - 1;
  }

  // A tensor needs a buffer of ours when the host touches it: the model's input and
  // outputs, whatever a reference op reads or writes, and what crosses between steps.
  std::vector<int> producer(graph_.tensors.size(), -1);
  for (std::size_t k = 0; k < n_ops; ++k) producer[static_cast<std::size_t>(graph_.ops[k].output)] = step_of_op[k];
  std::vector<bool> external(graph_.tensors.size(), false);
  external[static_cast<std::size_t>(graph_.input)] = true;
  for (int t : graph_.outputs) external[static_cast<std::size_t>(t)] = true;
  for (std::size_t k = 0; k < n_ops; ++k) {
    const Op& op = graph_.ops[k];
    if (!fast[k]) external[static_cast<std::size_t>(op.output)] = true;
    for (int t : op.inputs) {
      if (t < 0 || graph_.tensors[static_cast<std::size_t>(t)].is_constant) continue;
      if (!fast[k] || producer[static_cast<std::size_t>(t)] != step_of_op[k]) external[static_cast<std::size_t>(t)] = true;
    }
  }
  for (std::size_t t = 0; t < external.size(); ++t)
    if (external[t] && !graph_.tensors[t].is_constant) store_.allocate(static_cast<int>(t));

  for (Step& s : steps_) {
    if (!fast[s.first_op]) continue;
    s.xnn = build_segment(s.first_op, s.op_count, external);
    if (!s.xnn) {
      std::fill_n(fast.begin() + static_cast<std::ptrdiff_t>(s.first_op), s.op_count, false);
      return false;
    }
  }
  return true;
}

XnnRuntime Runtime::build_segment(std::size_t first, std::size_t count, const std::vector<bool>& external) {
  const XnnSubgraph sg = create_subgraph(graph_.tensors.size());
  if (!sg) return nullptr;
  std::vector<bool> defined(graph_.tensors.size(), false);
  std::vector<bool> made_here(graph_.tensors.size(), false);
  std::vector<xnn_external_value> bindings;
  for (std::size_t k = first; k < first + count; ++k) made_here[static_cast<std::size_t>(graph_.ops[k].output)] = true;
  auto define = [&](int t) {
    const std::size_t i = static_cast<std::size_t>(t);
    if (defined[i]) return true;
    defined[i] = true;
    std::uint32_t flags = 0;
    if (external[i] && !graph_.tensors[i].is_constant) {
      flags = made_here[i] ? XNN_VALUE_FLAG_EXTERNAL_OUTPUT : XNN_VALUE_FLAG_EXTERNAL_INPUT;
      bindings.push_back({static_cast<std::uint32_t>(t), store_.write(t)});
    }
    return define_xnnpack_value(sg.get(), graph_, t, flags) == xnn_status_success;
  };
  for (std::size_t k = first; k < first + count; ++k) {
    const Op& op = graph_.ops[k];
    for (int t : op.inputs)
      if (t >= 0 && !define(t)) return nullptr;
    if (!define(op.output) || define_xnnpack_node(sg.get(), graph_, op) != xnn_status_success) return nullptr;
  }
  xnn_runtime_t created = nullptr;
  if (xnn_create_runtime_v2(sg.get(), pool_.get(), 0, &created) != xnn_status_success) return nullptr;
  XnnRuntime rt(created);
  if (xnn_setup_runtime(rt.get(), bindings.size(), bindings.data()) != xnn_status_success) return nullptr;
  return rt;
}

void Runtime::invoke() {
  for (const Step& s : steps_) {
    if (s.xnn) {
      if (xnn_invoke_runtime(s.xnn.get()) != xnn_status_success)
        throw LandmarkerError(name_ + ": xnn_invoke_runtime failed");
      continue;
    }
    for (std::size_t k = s.first_op; k < s.first_op + s.op_count; ++k) run_reference_op(graph_, graph_.ops[k], store_);
  }
}

}  // namespace landmarker::detail
