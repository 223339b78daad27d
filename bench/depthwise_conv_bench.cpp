// The depthwise convolution layers of the two pose models alone: our vector kernels
// (each path this CPU has) against XNNPACK's depthwise node, random weights. One
// iteration runs every depthwise layer of the model once, as one invoke does.
#include <benchmark/benchmark.h>
#include <xnnpack.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "landmarker/kernels/depthwise_conv_simd.h"

namespace {

using namespace landmarker::kernels;

// One depthwise layer as the tables give it: input height, width and channels, a square kernel,
// and the same stride on both axes; relu6 picks a clamp to [0, 6] after the bias.
struct Layer {
  int h, w, channels, kernel, stride;
  Padding padding;
  bool relu6;
  // Each repeat later gets its own LayerData and its own kernel object, so a layer with count 3 is
  // timed three times per iteration.
  int count;  // how often the model has it
};

// Chosen by benchmark argument model 0; each entry reads {h, w, channels, kernel, stride, padding,
// relu6, count}.
const std::vector<Layer> kLandmarkLayers = {
    {128, 128, 24, 3, 1, Padding::Same, true, 1}, {130, 130, 32, 3, 2, Padding::Valid, true, 1},
    {64, 64, 16, 3, 1, Padding::Same, true, 1},   {64, 64, 96, 3, 1, Padding::Same, true, 1},
    {68, 68, 96, 5, 2, Padding::Valid, true, 1},  {32, 32, 24, 3, 1, Padding::Same, true, 1},
    {32, 32, 144, 5, 1, Padding::Same, true, 1},  {34, 34, 144, 3, 2, Padding::Valid, true, 1},
    {16, 16, 56, 3, 1, Padding::Same, true, 1},   {16, 16, 240, 3, 1, Padding::Same, true, 2},
    {16, 16, 240, 5, 1, Padding::Same, true, 1},  {16, 16, 336, 5, 1, Padding::Same, true, 2},
    {20, 20, 336, 5, 2, Padding::Valid, true, 1}, {8, 8, 576, 3, 1, Padding::Same, true, 3},
    {8, 8, 576, 5, 1, Padding::Same, true, 3},    {8, 8, 192, 3, 2, Padding::Same, true, 1},
    {4, 4, 192, 3, 1, Padding::Same, true, 2},    {4, 4, 192, 3, 2, Padding::Same, true, 1},
    {2, 2, 192, 3, 1, Padding::Same, true, 3},
};

// Chosen for any model argument other than 0; the entries with relu6 false run with no clamp.
const std::vector<Layer> kDetectorLayers = {
    {112, 112, 24, 3, 1, Padding::Same, true, 1}, {114, 114, 64, 3, 2, Padding::Valid, true, 1},
    {58, 58, 24, 3, 2, Padding::Valid, false, 2}, {56, 56, 144, 3, 1, Padding::Same, true, 1},
    {60, 60, 144, 5, 2, Padding::Valid, true, 1}, {30, 30, 48, 3, 2, Padding::Valid, false, 2},
    {28, 28, 40, 3, 1, Padding::Same, false, 1},  {28, 28, 96, 3, 1, Padding::Same, false, 2},
    {28, 28, 240, 5, 1, Padding::Same, true, 1},  {30, 30, 240, 3, 2, Padding::Valid, true, 1},
    {16, 16, 288, 3, 2, Padding::Valid, false, 2}, {14, 14, 112, 3, 1, Padding::Same, false, 1},
    {14, 14, 192, 3, 1, Padding::Same, false, 2}, {14, 14, 480, 3, 1, Padding::Same, true, 2},
    {14, 14, 480, 5, 1, Padding::Same, true, 1},  {14, 14, 672, 5, 1, Padding::Same, true, 2},
    {18, 18, 672, 5, 2, Padding::Valid, true, 1}, {7, 7, 1152, 3, 1, Padding::Same, true, 1},
    {7, 7, 1152, 5, 1, Padding::Same, true, 3},
};

const std::vector<Layer>& layers_of(int model) { return model == 0 ? kLandmarkLayers : kDetectorLayers; }

// Tensors of one layer, random but fixed. All layers read one input and write one
// output buffer, as a model's layers pass their data on while it is still in cache.
struct LayerData {
  Shape in_shape, filter_shape, out_shape;
  ConvParams params;
  std::vector<float> filter, bias;
  // Both pointers lead into the shared static buffers, not owned, so every LayerData holds the
  // same two addresses.
  float* in = nullptr;
  float* out = nullptr;

  explicit LayerData(const Layer& l) {
    // Static and seeded once, so the weights a layer gets depend on how many layers were built
    // before it in this process.
    static std::mt19937 rng(3);
    // Each buffer holds 1 << 22 = 4,194,304 floats; the largest tensor in the tables, 114 x 114 x
    // 64 = 831,744 floats, fits with wide room.
    static std::vector<float> shared_in(1 << 22), shared_out(1 << 22);
    // The static initializer fills the input only on the first construction; the output buffer
    // starts zeroed and is left to the kernels.
    static const bool filled = [] {
      std::uniform_real_distribution<float> d(-1.0f, 1.0f);
      for (float& x : shared_in) x = d(rng);
      return true;
    }();
    (void)filled;
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // Tensors are batch 1, channels last; the filter's leading 1 is the depthwise multiplier axis.
    in_shape = {1, l.h, l.w, l.channels};
    filter_shape = {1, l.kernel, l.kernel, l.channels};
    // Same stride on both axes, dilation 1 on both.
    params = {l.padding, l.stride, l.stride, 1, 1, l.relu6 ? Activation::Relu6 : Activation::None};
    // The output height and width come from the padding rule for each axis, so Valid layers shrink
    // and Same layers keep their size at stride 1.
    const PadAmount ph = compute_padding(l.padding, l.h, l.kernel, l.stride, 1);
    const PadAmount pw = compute_padding(l.padding, l.w, l.kernel, l.stride, 1);
    out_shape = {1, ph.out, pw.out, l.channels};
    filter.resize(element_count(filter_shape));
    bias.resize(static_cast<std::size_t>(l.channels));
    for (auto* v : {&filter, &bias})
      for (float& x : *v) x = d(rng);
    // Room for what XNNPACK may read or write past the end.
    if (element_count(in_shape) + XNN_EXTRA_BYTES > shared_in.size() ||
        element_count(out_shape) + XNN_EXTRA_BYTES > shared_out.size())
      throw std::length_error("layer too large for the shared buffers");
    in = shared_in.data();
    out = shared_out.data();
  }
};

// The rate of the model's depthwise arithmetic, from the time of one iteration.
void report_gflops(benchmark::State& state) {
  double f = 0;
  for (const Layer& l : layers_of(static_cast<int>(state.range(0)))) {
    const int oh = compute_padding(l.padding, l.h, l.kernel, l.stride, 1).out;
    const int ow = compute_padding(l.padding, l.w, l.kernel, l.stride, 1).out;
    // Two FLOPs per multiply-add, kernel squared per output value and channel; e.g. the first
    // landmark layer gives 2 x 128 x 128 x 24 x 9 = 7,077,888. Bias and clamp are not counted.
    f += 2.0 * l.count * oh * ow * l.channels * l.kernel * l.kernel;
  }
  // kIsIterationInvariantRate multiplies by the iteration count and divides by the elapsed time,
  // turning FLOP per iteration into GFLOP/s.
  state.counters["GFLOP/s"] = benchmark::Counter(f * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

// Args: model (0 landmarks, 1 detector), path (1 AVX2, 2 AVX-512).
void BM_DepthwiseOurs(benchmark::State& state) {
  const auto path = static_cast<SimdPath>(state.range(1));
  // Skipped before any tensor is built, so an unsupported path costs no set-up.
  if (!cpu_supports(path)) return state.SkipWithError("this CPU lacks the instruction set");
  // The two vectors run in step: index i pairs a layer's tensors with its kernel object.
  std::vector<std::unique_ptr<LayerData>> data;
  std::vector<std::unique_ptr<DepthwiseConvSimd>> convs;
  std::size_t scratch_size = 0;
  for (const Layer& l : layers_of(static_cast<int>(state.range(0)))) {
    for (int i = 0; i < l.count; ++i) {
      data.push_back(std::make_unique<LayerData>(l));
      const LayerData& d = *data.back();
      convs.push_back(std::make_unique<DepthwiseConvSimd>(path, d.in_shape, TensorView{d.filter.data(), d.filter_shape},
                                                          TensorView{d.bias.data(), {l.channels}}, d.params));
      // One scratch buffer, sized for the layer that needs most, serves every layer in turn.
      scratch_size = std::max(scratch_size, convs.back()->scratch_floats());
    }
  }
  AlignedFloats scratch(scratch_size);
  for (auto _ : state) {
    // Every layer reads the same input and overwrites the same output, so the data stays
    // cache-resident as between a model's layers.
    for (std::size_t i = 0; i < convs.size(); ++i) convs[i]->run(data[i]->in, data[i]->out, scratch.data());
    benchmark::ClobberMemory();
  }
  report_gflops(state);
}

struct XnnRuntimeDelete {
  // Lets unique_ptr release an XNNPACK runtime through the library's own delete call.
  void operator()(xnn_runtime_t r) const { xnn_delete_runtime(r); }
};

// One XNNPACK runtime holding one depthwise node, as the runtime builds it.
std::unique_ptr<xnn_runtime, XnnRuntimeDelete> xnnpack_layer(LayerData& d, const Layer& l) {
  xnn_subgraph_t sg = nullptr;
  // Four external value ids, 0 to 3: input, filter, bias, output.
  if (xnn_create_subgraph(4, 0, &sg) != xnn_status_success) return nullptr;
  auto dims = [](const Shape& s) { return std::vector<std::size_t>(s.begin(), s.end()); };
  const auto in_dims = dims(d.in_shape), f_dims = dims(d.filter_shape), out_dims = dims(d.out_shape);
  const std::size_t b_dims[1] = {static_cast<std::size_t>(l.channels)};
  std::uint32_t id = 0;
  xnn_define_tensor_value(sg, xnn_datatype_fp32, 4, in_dims.data(), nullptr, 0, XNN_VALUE_FLAG_EXTERNAL_INPUT, &id);
  // Filter and bias pass their data pointers, so XNNPACK treats them as static weights; input and
  // output stay external and are bound at setup.
  xnn_define_tensor_value(sg, xnn_datatype_fp32, 4, f_dims.data(), d.filter.data(), 1, 0, &id);
  xnn_define_tensor_value(sg, xnn_datatype_fp32, 1, b_dims, d.bias.data(), 2, 0, &id);
  xnn_define_tensor_value(sg, xnn_datatype_fp32, 4, out_dims.data(), nullptr, 3, XNN_VALUE_FLAG_EXTERNAL_OUTPUT, &id);
  const PadAmount ph = compute_padding(l.padding, l.h, l.kernel, l.stride, 1);
  const PadAmount pw = compute_padding(l.padding, l.w, l.kernel, l.stride, 1);
  // Infinite bounds leave the output unclamped.
  const float lo = l.relu6 ? 0.0f : -INFINITY, hi = l.relu6 ? 6.0f : INFINITY;
  xnn_runtime_t rt = nullptr;
  // XNNPACK takes padding as top, right, bottom, left, hence the crossed order of ph and pw; then
  // kernel, subsampling, dilation, one output per input channel, the channel count, clamp bounds
  // and value ids 0 to 3.
  const bool ok = xnn_define_depthwise_convolution_2d(sg, ph.before, pw.after, ph.after, pw.before, l.kernel, l.kernel,
                                                      l.stride, l.stride, 1, 1, 1, l.channels, lo, hi, 0, 1, 2, 3,
                                                      0) == xnn_status_success &&
                  xnn_create_runtime_v2(sg, nullptr, 0, &rt) == xnn_status_success;
  // The runtime does not need the subgraph once built, so it is freed on success and failure
  // alike.
  xnn_delete_subgraph(sg);
  if (!ok) return nullptr;
  // Owned before setup, so a failed setup still deletes the runtime.
  std::unique_ptr<xnn_runtime, XnnRuntimeDelete> owned(rt);
  // Binds external ids 0 and 3 to the shared input and output buffers.
  const xnn_external_value bind[2] = {{0, d.in}, {3, d.out}};
  if (xnn_setup_runtime(rt, 2, bind) != xnn_status_success) return nullptr;
  return owned;
}

// Arg: model (0 landmarks, 1 detector).
void BM_DepthwiseXnnpack(benchmark::State& state) {
  if (xnn_initialize(nullptr) != xnn_status_success) return state.SkipWithError("xnn_initialize failed");
  std::vector<std::unique_ptr<LayerData>> data;
  std::vector<std::unique_ptr<xnn_runtime, XnnRuntimeDelete>> runtimes;
  for (const Layer& l : layers_of(static_cast<int>(state.range(0)))) {
    for (int i = 0; i < l.count; ++i) {
      data.push_back(std::make_unique<LayerData>(l));
      runtimes.push_back(xnnpack_layer(*data.back(), l));
      // Returning here frees every runtime built so far through the vectors' destructors.
      if (!runtimes.back()) return state.SkipWithError("XNNPACK refused a layer");
    }
  }
  for (auto _ : state) {
    for (auto& rt : runtimes) xnn_invoke_runtime(rt.get());
    benchmark::ClobberMemory();
  }
  report_gflops(state);
}

}  // namespace

// ArgsProduct yields four runs: each model on each path.
BENCHMARK(BM_DepthwiseOurs)->ArgNames({"model", "path"})->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthwiseXnnpack)->ArgName("model")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
