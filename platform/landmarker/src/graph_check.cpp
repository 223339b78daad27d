// Load-time shape checks: every op's output shape must be what the op computes from
// its inputs, so a frame never meets a mismatch the file could have shown.
#include <vector>

#include "graph.h"
#include "landmarker/landmarker_error.h"

namespace landmarker::detail {

const char* op_name(OpType type) {
  switch (type) {
    case OpType::Add: return "ADD";
    case OpType::Concatenation: return "CONCATENATION";
    case OpType::Conv2D: return "CONV_2D";
    case OpType::DepthwiseConv2D: return "DEPTHWISE_CONV_2D";
    case OpType::DepthToSpace: return "DEPTH_TO_SPACE";
    case OpType::Logistic: return "LOGISTIC";
    case OpType::MaxPool2D: return "MAX_POOL_2D";
    case OpType::Pad: return "PAD";
    case OpType::Reshape: return "RESHAPE";
    case OpType::ResizeBilinear: return "RESIZE_BILINEAR";
  }
  return "?";
}

namespace {

std::string shape_text(const std::vector<int>& s) {
  std::string out = "[";
  for (std::size_t i = 0; i < s.size(); ++i) out += (i ? "," : "") + std::to_string(s[i]);
  return out + "]";
}

// Walks the ops in execution order, marking each tensor ready once it exists. It derives each op's
// output shape from its inputs and compares it with the shape the file records.
class Checker {
 public:
  Checker(const Graph& g, const std::string& name) : g_(g), name_(name), ready_(g.tensors.size(), false) {}

  void run() {
    // The graph input and all constants are available before any op runs; every other tensor must
    // be written by an earlier op first.
    ready_[static_cast<std::size_t>(g_.input)] = true;
    for (std::size_t i = 0; i < g_.tensors.size(); ++i)
      if (g_.tensors[i].is_constant) ready_[i] = true;
    for (std::size_t k = 0; k < g_.ops.size(); ++k) check_op(g_.ops[k], k);
    // An output that no op writes, and that is neither the input nor a constant, stays unready and
    // is refused here.
    for (int t : g_.outputs)
      if (!ready_[static_cast<std::size_t>(t)]) fail("model output '" + g_.tensors[static_cast<std::size_t>(t)].name + "' is never computed");
  }

 private:
  [[noreturn]] void fail(const std::string& fault) const { throw LandmarkerError(name_ + ": " + fault); }

  const std::vector<int>& shape(int t) const { return g_.tensors[static_cast<std::size_t>(t)].shape; }

  void check_op(const Op& op, std::size_t k) {
    // Kept in a member so that the helpers called from expected() can name the op in their faults.
    label_ = "op " + std::to_string(k) + " (" + op_name(op.type) + ")";
    for (int t : op.inputs) {
      // -1 marks an absent input, such as an omitted bias, and is not checked.
      if (t < 0) continue;
      if (!ready_[static_cast<std::size_t>(t)])
        fail(label_ + " reads tensor '" + g_.tensors[static_cast<std::size_t>(t)].name + "' before it is computed");
    }
    // Each tensor has one writer: a second write, or a write to the input or a constant, is
    // refused.
    if (ready_[static_cast<std::size_t>(op.output)]) fail(label_ + " overwrites a tensor computed before");
    const std::vector<int> want = expected(op);
    if (want != shape(op.output))
      fail(label_ + ": output shape " + shape_text(shape(op.output)) + ", expected " + shape_text(want));
    ready_[static_cast<std::size_t>(op.output)] = true;
  }

  void need_rank(int t, std::size_t rank) const {
    if (shape(t).size() != rank) fail(label_ + ": input shape " + shape_text(shape(t)) + " is not of rank " + std::to_string(rank));
  }

  void need_constant(int t, const char* role) const {
    if (!g_.tensors[static_cast<std::size_t>(t)].is_constant) fail(label_ + ": the " + role + " must be constant");
  }

  void check_bias(const Op& op, int channels) const {
    // An absent bias is allowed; a present one must be a constant vector with one value per output
    // channel.
    if (op.inputs.size() < 3 || op.inputs[2] < 0) return;
    need_constant(op.inputs[2], "bias");
    if (shape(op.inputs[2]) != std::vector<int>{channels}) fail(label_ + ": bias shape " + shape_text(shape(op.inputs[2])));
  }

  // Returns the output shape the op computes; the helpers it calls throw instead of returning when
  // an operand does not fit.
  std::vector<int> expected(const Op& op) const {
    const int in = op.inputs[0];
    const auto& p = op.params;
    switch (op.type) {
      case OpType::Conv2D: {
        need_rank(in, 4);
        const int f = op.inputs[1];
        need_rank(f, 4);
        need_constant(f, "filter");
        // Filters are OHWI, so index 3 is the input depth and index 0 the output channel count.
        if (shape(f)[3] != shape(in)[3]) fail(label_ + ": filter depth does not match the input channels");
        check_bias(op, shape(f)[0]);
        return conv_out(shape(in), shape(f)[1], shape(f)[2], p.conv, shape(f)[0]);
      }
      case OpType::DepthwiseConv2D: {
        need_rank(in, 4);
        const int f = op.inputs[1];
        need_rank(f, 4);
        need_constant(f, "filter");
        // The last filter dimension must be a whole multiple of the input channels, e.g. 32 with
        // 16 input channels gives multiplier 2.
        if (shape(f)[0] != 1 || shape(f)[3] % shape(in)[3] != 0)
          fail(label_ + ": filter shape " + shape_text(shape(f)) + " does not fit the input");
        check_bias(op, shape(f)[3]);
        return conv_out(shape(in), shape(f)[1], shape(f)[2], p.conv, shape(f)[3]);
      }
      case OpType::MaxPool2D: {
        need_rank(in, 4);
        // Pooling reuses the convolution shape rule with dilation 1 and keeps the channel count.
        kernels::ConvParams c{p.pool.padding, p.pool.stride_h, p.pool.stride_w, 1, 1, p.pool.activation};
        return conv_out(shape(in), p.pool.filter_h, p.pool.filter_w, c, shape(in)[3]);
      }
      case OpType::Add:
        // Broadcasting is not needed by our models; equal shapes only.
        if (shape(op.inputs[0]) != shape(op.inputs[1])) fail(label_ + ": operand shapes differ");
        return shape(in);
      case OpType::Concatenation: {
        // Starts from the first input with the axis zeroed, then adds every input's extent along
        // it, e.g. [1,8,8,16] and [1,8,8,4] on axis 3 give [1,8,8,20].
        std::vector<int> out = shape(in);
        if (out.size() <= static_cast<std::size_t>(p.axis)) fail(label_ + ": axis beyond the input rank");
        out[static_cast<std::size_t>(p.axis)] = 0;
        for (int t : op.inputs) {
          const auto& s = shape(t);
          if (s.size() != out.size()) fail(label_ + ": inputs of different rank");
          for (std::size_t d = 0; d < s.size(); ++d)
            if (d != static_cast<std::size_t>(p.axis) && s[d] != out[d]) fail(label_ + ": input shapes do not fit together");
          out[static_cast<std::size_t>(p.axis)] += s[static_cast<std::size_t>(p.axis)];
        }
        return out;
      }
      case OpType::DepthToSpace: {
        need_rank(in, 4);
        const auto& s = shape(in);
        const int b = p.block_size;
        // With block 2, [1,16,16,12] becomes [1,32,32,3]: each 2x2 block of pixels takes 4 of the
        // channels.
        if (s[3] % (b * b) != 0) fail(label_ + ": channels not divisible by the block size squared");
        return {s[0], s[1] * b, s[2] * b, s[3] / (b * b)};
      }
      case OpType::Logistic:
        return shape(in);
      case OpType::Pad: {
        std::vector<int> out = shape(in);
        // Expects one pad pair per input dimension; each dimension grows by both amounts.
        for (std::size_t d = 0; d < out.size(); ++d) out[d] += p.pad_before[d] + p.pad_after[d];
        return out;
      }
      case OpType::Reshape:
        // Only the element count constrains a reshape; the target is the output tensor's recorded
        // shape.
        if (kernels::element_count(shape(in)) != kernels::element_count(shape(op.output)))
          fail(label_ + ": " + shape_text(shape(in)) + " cannot become " + shape_text(shape(op.output)));
        return shape(op.output);
      case OpType::ResizeBilinear: {
        need_rank(in, 4);
        // Batch and channels come from the input, and height and width from the output's recorded
        // shape, so any target size passes.
        const auto& o = shape(op.output);
        return {shape(in)[0], o[1], o[2], shape(in)[3]};
      }
    }
    return {};
  }

  // Gets the output spatial size from compute_padding for the given padding, stride and dilation;
  // a result below 1 on either axis means the kernel does not fit.
  std::vector<int> conv_out(const std::vector<int>& in, int kh, int kw, const kernels::ConvParams& c, int channels) const {
    const auto ph = kernels::compute_padding(c.padding, in[1], kh, c.stride_h, c.dilation_h);
    const auto pw = kernels::compute_padding(c.padding, in[2], kw, c.stride_w, c.dilation_w);
    if (ph.out < 1 || pw.out < 1) fail(label_ + ": the kernel is larger than the input");
    return {in[0], ph.out, pw.out, channels};
  }

  const Graph& g_;
  const std::string& name_;
  std::vector<bool> ready_;
  std::string label_;
};

}  // namespace

// Throws LandmarkerError naming `name` on the first fault, and returns normally when every op
// checks out.
void check_graph(const Graph& graph, const std::string& name) { Checker(graph, name).run(); }

}  // namespace landmarker::detail
