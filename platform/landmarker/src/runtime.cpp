#include "runtime.h"

#include <algorithm>
#include <string>

#include "landmarker/dense_pointwise_conv.h"
#include "landmarker/stem_conv.h"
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
  if (pool_) threads_ = pthreadpool_get_threads_count(pool_.get());
  if (backend == Backend::Xnnpack) simd_ = kernels::chosen_simd_path();
  plan(backend);
}

bool Runtime::xnnpack_accepts(const Op& op) const {
  if (op.type == OpType::Concatenation || op.own_kernel) return false;
  const XnnSubgraph probe = create_subgraph(graph_.tensors.size());
  if (!probe) return false;
  for (int t : op.inputs)
    if (t >= 0 && define_xnnpack_value(probe.get(), graph_, t, XNN_VALUE_FLAG_EXTERNAL_INPUT) != xnn_status_success)
      return false;
  if (define_xnnpack_value(probe.get(), graph_, op.output, XNN_VALUE_FLAG_EXTERNAL_OUTPUT) != xnn_status_success)
    return false;
  return define_xnnpack_node(probe.get(), graph_, op) == xnn_status_success;
}

bool Runtime::own_kernel_accepts(const Op& op) const {
  if (simd_ == kernels::SimdPath::None || op.type != OpType::DepthwiseConv2D) return false;
  auto tensor = [&](int t) -> const TensorInfo& { return graph_.tensors[static_cast<std::size_t>(t)]; };
  // The weights are packed once, at load.
  const int bias = op.inputs.size() > 2 ? op.inputs[2] : -1;
  if (!tensor(op.inputs[1]).is_constant || (bias >= 0 && !tensor(bias).is_constant)) return false;
  return kernels::DepthwiseConvSimd::supports(tensor(op.inputs[0]).shape, tensor(op.inputs[1]).shape, op.params.conv);
}

int Runtime::foldable_pad(const Op& op, const std::vector<int>& uses) const {
  const int t = op.inputs[0];
  if (uses[static_cast<std::size_t>(t)] != 1) return -1;
  const int pad = producer_of(graph_, t);
  // Only zeros around the picture: the kernel's own border takes them.
  return pad >= 0 && pads_only_height_and_width(graph_.ops[static_cast<std::size_t>(pad)]) ? pad : -1;
}

namespace {

// A 1x1 fed row by row reads all its weights once a row instead of once every few dozen
// pixels: on narrower rows that costs more than keeping its tensor in cache saves.
constexpr int kMinFusedRowPixels = 16;

}  // namespace

int Runtime::fusable_pointwise(const Op& op, int pad, const std::vector<int>& uses) const {
  // The 1x1 writes blocks of 8 channels: the AVX2 ring's layout.
  if (simd_ != kernels::SimdPath::Avx2) return -1;
  const int t = pad >= 0 ? graph_.ops[static_cast<std::size_t>(pad)].inputs[0] : op.inputs[0];
  if (uses[static_cast<std::size_t>(t)] != 1 || t == graph_.input) return -1;
  if (graph_.tensors[static_cast<std::size_t>(t)].shape[2] < kMinFusedRowPixels) return -1;
  const int maker = producer_of(graph_, t);
  if (maker < 0) return -1;
  const Op& m = graph_.ops[static_cast<std::size_t>(maker)];
  return m.pointwise || m.stem ? maker : -1;
}

int Runtime::fusable_sink(const Op& op, const std::vector<int>& uses) const {
  const int t = op.output;
  if (uses[static_cast<std::size_t>(t)] != 1 || graph_.tensors[static_cast<std::size_t>(t)].shape[2] < kMinFusedRowPixels)
    return -1;
  for (std::size_t j = 0; j < graph_.ops.size(); ++j) {
    const Op& reader = graph_.ops[j];
    if (std::find(reader.inputs.begin(), reader.inputs.end(), t) == reader.inputs.end()) continue;
    return reader.pointwise && reader.inputs[0] == t ? static_cast<int>(j) : -1;
  }
  return -1;
}

void Runtime::plan(Backend backend) {
  std::size_t activations = 0;
  for (const Op& op : graph_.ops) activations += kernels::element_count(graph_.tensors[static_cast<std::size_t>(op.output)].shape);
  if (activations > kMaxActivationFloats) throw LandmarkerError(name_ + ": the model needs too much working memory");
  const std::size_t n_ops = graph_.ops.size();
  Plan plan;
  plan.fast.assign(n_ops, false);
  plan.own.assign(n_ops, false);
  plan.pad_of.assign(n_ops, -1);
  plan.source_of.assign(n_ops, -1);
  plan.sink_of.assign(n_ops, -1);
  plan.folded.assign(n_ops, false);
  if (backend == Backend::Xnnpack) {
    // Every op input and model output that uses each tensor: an op may take over the
    // work that makes or reads a tensor only when nothing else uses it.
    std::vector<int> uses(graph_.tensors.size(), 0);
    for (const Op& op : graph_.ops)
      for (int t : op.inputs)
        if (t >= 0) ++uses[static_cast<std::size_t>(t)];
    for (int t : graph_.outputs) ++uses[static_cast<std::size_t>(t)];
    for (std::size_t k = 0; k < n_ops; ++k) {
      plan.own[k] = own_kernel_accepts(graph_.ops[k]);
      if (!plan.own[k]) continue;
      // A pad that only feeds this op becomes part of its border.
      plan.pad_of[k] = foldable_pad(graph_.ops[k], uses);
      if (plan.pad_of[k] >= 0) plan.folded[static_cast<std::size_t>(plan.pad_of[k])] = true;
      // A 1x1 that only feeds this op makes its input rows as they are needed, in cache,
      // instead of writing the whole tensor for the op to copy back.
      // Not one that already takes an earlier op's rows: what it reads is then never made.
      plan.source_of[k] = fusable_pointwise(graph_.ops[k], plan.pad_of[k], uses);
      if (plan.source_of[k] >= 0 && plan.folded[static_cast<std::size_t>(plan.source_of[k])]) plan.source_of[k] = -1;
      if (plan.source_of[k] >= 0) plan.folded[static_cast<std::size_t>(plan.source_of[k])] = true;
      // Likewise a 1x1 that alone reads what it makes takes each row while it is in cache.
      plan.sink_of[k] = fusable_sink(graph_.ops[k], uses);
      if (plan.sink_of[k] >= 0) plan.folded[static_cast<std::size_t>(plan.sink_of[k])] = true;
    }
    for (std::size_t k = 0; k < n_ops; ++k) plan.fast[k] = !plan.own[k] && !plan.folded[k] && xnnpack_accepts(graph_.ops[k]);
  }
  // XNNPACK may take each node alone yet refuse a run of them: those ops go to the
  // reference kernels and the plan is made again, since the tensors crossing change.
  while (!plan_steps(plan)) {
  }
  for (const Step& s : steps_)
    if (s.own) scratch_slice_ = std::max(scratch_slice_, s.own->scratch_floats());
  scratch_ = kernels::AlignedFloats(scratch_slice_ * threads_);
}

bool Runtime::plan_steps(Plan& plan) {
  steps_.clear();
  const std::size_t n_ops = graph_.ops.size();
  // What each op reads: an own op with a folded pad reads what the pad read.
  std::vector<std::vector<int>> reads(n_ops);
  for (std::size_t k = 0; k < n_ops; ++k) {
    reads[k] = graph_.ops[k].inputs;
    if (plan.pad_of[k] >= 0) reads[k][0] = graph_.ops[static_cast<std::size_t>(plan.pad_of[k])].inputs[0];
    if (plan.source_of[k] >= 0) reads[k][0] = graph_.ops[static_cast<std::size_t>(plan.source_of[k])].inputs[0];
  }
  // What each op writes: an own op with a 1x1 taking its rows writes what the 1x1 did.
  std::vector<int> writes(n_ops);
  for (std::size_t k = 0; k < n_ops; ++k)
    writes[k] = plan.sink_of[k] >= 0 ? graph_.ops[static_cast<std::size_t>(plan.sink_of[k])].output : graph_.ops[k].output;
  // Steps: maximal runs of fast ops, and one step per host op; folded pads run nowhere.
  std::vector<int> step_of_op(n_ops, -1);
  for (std::size_t k = 0; k < n_ops; ++k) {
    if (plan.folded[k]) continue;
    if (!plan.fast[k] || steps_.empty() || k == 0 || !plan.fast[k - 1] || plan.folded[k - 1]) {
      Step s;
      s.first_op = k;
      s.input = reads[k][0];
      steps_.push_back(std::move(s));
    }
    ++steps_.back().op_count;
    step_of_op[k] = static_cast<int>(steps_.size()) - 1;
  }

  // A tensor needs a buffer of ours when the host touches it: the model's input and
  // outputs, whatever a host op reads or writes, and what crosses between steps.
  std::vector<int> producer(graph_.tensors.size(), -1);
  for (std::size_t k = 0; k < n_ops; ++k)
    if (!plan.folded[k]) producer[static_cast<std::size_t>(writes[k])] = step_of_op[k];
  std::vector<bool> external(graph_.tensors.size(), false);
  external[static_cast<std::size_t>(graph_.input)] = true;
  for (int t : graph_.outputs) external[static_cast<std::size_t>(t)] = true;
  for (std::size_t k = 0; k < n_ops; ++k) {
    if (plan.folded[k]) continue;
    if (!plan.fast[k]) external[static_cast<std::size_t>(writes[k])] = true;
    for (int t : reads[k]) {
      if (t < 0 || graph_.tensors[static_cast<std::size_t>(t)].is_constant) continue;
      if (!plan.fast[k] || producer[static_cast<std::size_t>(t)] != step_of_op[k]) external[static_cast<std::size_t>(t)] = true;
    }
  }
  // Each buffer lives from the step that writes it to the last step that reads it. The
  // input, the outputs and anything no op writes live throughout.
  const int n_steps = static_cast<int>(steps_.size());
  std::vector<int> first(graph_.tensors.size(), 0), last(graph_.tensors.size(), 0);
  for (std::size_t t = 0; t < first.size(); ++t) {
    if (producer[t] < 0) last[t] = n_steps;
    else first[t] = last[t] = producer[t];
  }
  last[static_cast<std::size_t>(graph_.input)] = n_steps;
  for (int t : graph_.outputs) last[static_cast<std::size_t>(t)] = n_steps;
  for (std::size_t k = 0; k < n_ops; ++k)
    for (int t : reads[k])
      if (t >= 0 && step_of_op[k] >= 0) last[static_cast<std::size_t>(t)] = std::max(last[static_cast<std::size_t>(t)], step_of_op[k]);
  store_.clear();
  for (std::size_t t = 0; t < external.size(); ++t)
    if (external[t] && !graph_.tensors[t].is_constant) store_.request(static_cast<int>(t), first[t], last[t]);
  store_.commit();

  for (Step& s : steps_) {
    if (plan.own[s.first_op]) s.own = make_own_kernel(s.first_op, plan.pad_of[s.first_op]);
    s.source = plan.source_of[s.first_op];
    s.sink = plan.sink_of[s.first_op];
    if (!plan.fast[s.first_op]) continue;
    s.xnn = build_segment(s.first_op, s.op_count, external);
    if (!s.xnn) {
      std::fill_n(plan.fast.begin() + static_cast<std::ptrdiff_t>(s.first_op), s.op_count, false);
      return false;
    }
  }
  return true;
}

std::unique_ptr<kernels::DepthwiseConvSimd> Runtime::make_own_kernel(std::size_t k, int pad) const {
  const Op& op = graph_.ops[k];
  auto view = [&](int t) {
    if (t < 0) return kernels::TensorView{};
    const TensorInfo& info = graph_.tensors[static_cast<std::size_t>(t)];
    return kernels::TensorView{info.data.data(), info.shape};
  };
  kernels::SpatialPad before;
  int in = op.inputs[0];
  if (pad >= 0) {
    const OpParams& p = graph_.ops[static_cast<std::size_t>(pad)].params;
    before = {p.pad_before[1], p.pad_after[1], p.pad_before[2], p.pad_after[2]};
    in = graph_.ops[static_cast<std::size_t>(pad)].inputs[0];
  }
  return std::make_unique<kernels::DepthwiseConvSimd>(simd_, graph_.tensors[static_cast<std::size_t>(in)].shape,
                                                      view(op.inputs[1]), view(op.inputs.size() > 2 ? op.inputs[2] : -1),
                                                      op.params.conv, before);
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

namespace {

// The rows of a dense 1x1's or a first layer's output, made on demand for a depthwise op.
struct MadeRows {
  const kernels::DensePointwiseConv* pointwise;
  const kernels::StemConv* stem;
  const float* in;  // the 1x1's input, or the stem's prepared input
  std::size_t height, width, channels;  // of the 1x1's input

  static void make(const void* context, int n, int iy, float* dst, std::size_t plane) {
    const MadeRows& r = *static_cast<const MadeRows*>(context);
    if (r.stem) return r.stem->make_row_blocked(r.in, iy, dst, plane);  // one image only
    const std::size_t row = static_cast<std::size_t>(n) * r.height + static_cast<std::size_t>(iy);
    r.pointwise->run_blocked(r.in + row * r.width * r.channels, dst, r.width, plane);
  }
};

// A dense 1x1 taking a depthwise op's output rows as they are made.
struct PointwiseSink {
  const kernels::DensePointwiseConv* kernel;
  float* out;
  std::size_t width, channels;  // of the 1x1's output

  static void take(const void* context, int row, const float* data) {
    const PointwiseSink& s = *static_cast<const PointwiseSink*>(context);
    s.kernel->run(data, s.out + static_cast<std::size_t>(row) * s.width * s.channels, s.width);
  }
};

}  // namespace

void Runtime::run_own(const Step& step) {
  const Op& op = graph_.ops[step.first_op];
  const kernels::DepthwiseConvSimd& k = *step.own;
  const float* in = store_.read(step.input);
  MadeRows made{};
  PointwiseSink taken{};
  kernels::RowSink sink;
  if (step.sink >= 0) {
    const Op& pointwise = graph_.ops[static_cast<std::size_t>(step.sink)];
    const auto& shape = graph_.tensors[static_cast<std::size_t>(pointwise.output)].shape;
    taken = {pointwise.pointwise.get(), store_.write(pointwise.output), static_cast<std::size_t>(shape[2]),
             static_cast<std::size_t>(shape[3])};
    sink = {&PointwiseSink::take, &taken};
  }
  float* out = step.sink >= 0 ? taken.out : store_.write(op.output);
  kernels::RowSource source;
  if (step.source >= 0) {
    const Op& maker = graph_.ops[static_cast<std::size_t>(step.source)];
    const auto& shape = graph_.tensors[static_cast<std::size_t>(maker.inputs[0])].shape;
    made = {maker.pointwise.get(), maker.stem.get(), maker.stem ? maker.stem->prepare(in) : in,
            static_cast<std::size_t>(shape[1]), static_cast<std::size_t>(shape[2]), static_cast<std::size_t>(shape[3])};
    source = {&MadeRows::make, &made};
  }
  const int rows = k.row_count();
  if (threads_ <= 1 || rows < 2) {
    k.run(in, out, scratch_.data(), source, sink);
    return;
  }
  // One piece of rows per thread, each with its own slice of the scratch.
  struct Task {
    const kernels::DepthwiseConvSimd* kernel;
    const float* in;
    float* out;
    float* scratch;
    std::size_t slice, tile;
    kernels::RowSource source;
    kernels::RowSink sink;
  } task{&k, in, out, scratch_.data(), scratch_slice_, (static_cast<std::size_t>(rows) + threads_ - 1) / threads_, source,
         sink};
  pthreadpool_parallelize_1d_tile_1d(
      pool_.get(),
      [](void* context, std::size_t first, std::size_t count) {
        const Task& t = *static_cast<const Task*>(context);
        t.kernel->compute_rows(t.in, t.out, static_cast<int>(first), static_cast<int>(count),
                               t.scratch + first / t.tile * t.slice, t.source, t.sink);
      },
      &task, static_cast<std::size_t>(rows), task.tile, 0);
}

void Runtime::invoke() {
  for (const Step& s : steps_) {
    if (s.xnn) {
      if (xnn_invoke_runtime(s.xnn.get()) != xnn_status_success)
        throw LandmarkerError(name_ + ": xnn_invoke_runtime failed");
      continue;
    }
    if (s.own) {
      run_own(s);
      continue;
    }
    for (std::size_t k = s.first_op; k < s.first_op + s.op_count; ++k) run_reference_op(graph_, graph_.ops[k], store_);
  }
}

}  // namespace landmarker::detail
