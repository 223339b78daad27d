/*
 * Loads a model from bytes into a runtime and exposes its single input and its outputs as float
 * spans over buffers that the runtime owns. load checks the thread count, parses, checks and
 * prunes the graph to the requested outputs, and for the Xnnpack backend rewrites it, all before
 * the runtime is built. Callers then fill input(), call invoke() and read output(i).
 */
#include "landmarker/model.h"

#include <string>

#include "graph.h"
#include "graph_cost.h"
#include "graph_rewrites.h"
#include "runtime.h"

namespace landmarker {

// Keeps the runtime type out of the public header; each Model owns exactly one runtime.
struct Model::Impl {
  std::unique_ptr<detail::Runtime> runtime;
};

Model::Model() : impl_(std::make_unique<Impl>()) {}
Model::~Model() = default;

std::unique_ptr<Model> Model::load(std::vector<std::uint8_t> bytes, const std::string& name,
                                   const std::vector<std::string>& output_names, Backend backend, int num_threads) {
  // Rejects the count before any parsing, so a bad thread count costs no work on the file.
  if (num_threads < 1 || num_threads > kMaxThreads) {
    throw LandmarkerError(name + ": num_threads must lie in [1, " + std::to_string(kMaxThreads) + "], got " +
                          std::to_string(num_threads));
  }
  detail::Graph graph = detail::read_graph(bytes, name);
  detail::check_graph(graph, name);
  // Pruning to the requested outputs comes before the backend rewrites, so those rewrites only see
  // ops that feed the outputs.
  detail::prune_graph(graph, output_names, name);
  // The reference backend stays the plain oracle. Our kernels run on one thread, so
  // with more the fast runtime keeps its own, which it spreads over them.
  if (backend == Backend::Xnnpack) {
    detail::split_shared_pads(graph);
    if (num_threads <= 1) detail::use_own_kernels(graph);
  }
  std::unique_ptr<Model> model(new Model());
  model->impl_->runtime = std::make_unique<detail::Runtime>(std::move(graph), backend, num_threads, name);
  return model;
}

// The length comes from the element count of the input's declared shape. The span points into the
// runtime's buffer and stays valid only while this Model lives.
std::span<float> Model::input() {
  const auto& g = impl_->runtime->graph();
  return {impl_->runtime->buffer(g.input), kernels::element_count(g.tensors[static_cast<std::size_t>(g.input)].shape)};
}

std::vector<int> Model::input_shape() const {
  const auto& g = impl_->runtime->graph();
  return g.tensors[static_cast<std::size_t>(g.input)].shape;
}

void Model::invoke() { impl_->runtime->invoke(); }

std::size_t Model::output_count() const { return impl_->runtime->graph().outputs.size(); }

std::span<const float> Model::output(std::size_t i) const {
  const auto& g = impl_->runtime->graph();
  // at() throws std::out_of_range when i is not below output_count().
  const int t = g.outputs.at(i);
  const detail::Runtime& rt = *impl_->runtime;
  return {rt.buffer(t), kernels::element_count(g.tensors[static_cast<std::size_t>(t)].shape)};
}

std::vector<int> Model::output_shape(std::size_t i) const {
  const auto& g = impl_->runtime->graph();
  return g.tensors[static_cast<std::size_t>(g.outputs.at(i))].shape;
}

std::string Model::output_name(std::size_t i) const {
  const auto& g = impl_->runtime->graph();
  return g.tensors[static_cast<std::size_t>(g.outputs.at(i))].name;
}

// Counted from the graph the runtime holds, that is after pruning and any backend rewrites.
std::uint64_t Model::multiply_adds() const { return detail::count_multiply_adds(impl_->runtime->graph()); }

}  // namespace landmarker
