/*
 * Narrows a graph to the named outputs and drops every op and constant they do not depend on.
 * Named outputs replace graph.outputs in the given order, and an empty list keeps them as they
 * are. A backward walk then marks the needed tensors and ops, which assumes each op's producers
 * come before it in graph.ops.
 */
#include <vector>

#include "graph.h"
#include "landmarker/landmarker_error.h"

namespace landmarker::detail {

void prune_graph(Graph& graph, const std::vector<std::string>& output_names, const std::string& name) {
  if (!output_names.empty()) {
    std::vector<int> wanted;
    for (const std::string& n : output_names) {
      int found = -1;
      for (int t : graph.outputs)
        if (graph.tensors[static_cast<std::size_t>(t)].name == n) found = t;
      if (found < 0) throw LandmarkerError(name + ": the model has no output named '" + n + "'");
      wanted.push_back(found);
    }
    graph.outputs = std::move(wanted);
  }
  // Walk back from the outputs; everything not reached is dropped.
  std::vector<bool> needed(graph.tensors.size(), false);
  for (int t : graph.outputs) needed[static_cast<std::size_t>(t)] = true;
  std::vector<bool> keep(graph.ops.size(), false);
  // Walking back, a consumer marks its inputs needed before their producers are reached; negative
  // input ids are skipped.
  for (std::size_t k = graph.ops.size(); k-- > 0;) {
    const Op& op = graph.ops[k];
    if (!needed[static_cast<std::size_t>(op.output)]) continue;
    keep[k] = true;
    for (int t : op.inputs)
      if (t >= 0) needed[static_cast<std::size_t>(t)] = true;
  }
  std::vector<Op> kept;
  for (std::size_t k = 0; k < graph.ops.size(); ++k)
    if (keep[k]) kept.push_back(std::move(graph.ops[k]));
  graph.ops = std::move(kept);
  // Constants of the dropped ops are freed too.
  for (std::size_t i = 0; i < graph.tensors.size(); ++i)
    if (!needed[i]) std::vector<float>().swap(graph.tensors[i].data);
}

}  // namespace landmarker::detail
