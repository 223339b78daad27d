// Reads a model file into a Graph: verifies the flatbuffer, folds the constant
// DENSIFY/DEQUANTIZE chains into plain float tensors and collects each op's parameters.
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>

#include "graph.h"
#include "landmarker/landmarker_error.h"
#include "tflite_subset_generated.h"

namespace landmarker::detail {

namespace {

// The format's own numbers for what we read.
enum TensorType : int { kFloat32 = 0, kFloat16 = 1, kInt32 = 2 };
// Codes outside this list fail in read_op. DENSIFY and DEQUANTIZE are folded into constants at
// load time and never become ops.
enum BuiltinCode : int {
  kAdd = 0, kConcatenation = 2, kConv2D = 3, kDepthwiseConv2D = 4, kDepthToSpace = 5, kDequantize = 6,
  kLogistic = 14, kMaxPool2D = 17, kReshape = 22, kResizeBilinear = 23, kPad = 34, kDensify = 124
};

// Bounds that keep a hostile file from asking for absurd memory.
constexpr std::int64_t kMaxDim = 1 << 24;
// A dimension is at most 2^24 and the count is checked after every multiply, so a running product
// of at most 2^26 times 2^24 stays far inside int64 before the check fires.
constexpr std::int64_t kMaxElements = 1 << 26;

// The index is the file's tensor type number. It is used only in error messages, and numbers
// outside the table give "unknown type".
const char* type_name(int type) {
  static const char* const names[] = {"FLOAT32", "FLOAT16", "INT32", "UINT8", "INT64", "STRING", "BOOL",
                                      "INT16", "COMPLEX64", "INT8", "FLOAT64", "COMPLEX128", "UINT64",
                                      "RESOURCE", "VARIANT", "UINT32", "UINT16", "INT4", "BFLOAT16"};
  return type >= 0 && type < static_cast<int>(std::size(names)) ? names[type] : "unknown type";
}

// Names a few builtin codes this reader rejects, so the error says which op was met. Any other
// code is reported by its number.
std::string builtin_name(int code) {
  switch (code) {
    case 1: return "AVERAGE_POOL_2D";
    case 9: return "FULLY_CONNECTED";
    case 18: return "MUL";
    case 19: return "RELU";
    case 21: return "RELU6";
    case 25: return "SOFTMAX";
    case 28: return "TANH";
    case 32: return "CUSTOM";
    case 54: return "PRELU";
    case 60: return "PADV2";
    case 97: return "RESIZE_NEAREST_NEIGHBOR";
    case 114: return "QUANTIZE";
    case 117: return "HARD_SWISH";
    default: return "builtin op " + std::to_string(code);
  }
}

// A constant as stored in the file, before folding.
struct Constant {
  // type decides which one of f32, f16 and i32 holds the values. A sparse constant holds only its
  // stored values, which are fewer than its element count.
  int type = kFloat32;
  bool sparse = false;
  std::vector<float> f32;
  std::vector<std::uint16_t> f16;
  std::vector<std::int32_t> i32;
};

// Reads a model once. The steps in read() must run in order: read_tensors fills types_ and
// constants_, read_ops folds constants and checks op inputs against them, and read_io needs the
// finished constants. It holds references to the caller's bytes and name, so it must not outlive
// them.
class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  Graph read() {
    verify();
    const tfl::Model* model = tfl::GetModel(data_);
    if (!model->subgraphs() || model->subgraphs()->size() == 0) fail("the model has no subgraph");
    const tfl::SubGraph* sg = model->subgraphs()->Get(0);
    read_tensors(model, sg);
    read_ops(model, sg);
    read_io(sg);
    // graph_ is moved out, so a Reader is good for one read() only.
    return std::move(graph_);
  }

 private:
  // Every error is a LandmarkerError prefixed with the model name.
  [[noreturn]] void fail(const std::string& fault) const { throw LandmarkerError(name_ + ": " + fault); }

  void verify() {
    // Eight bytes is the least that holds the flatbuffer root offset and the 4-byte file
    // identifier.
    if (bytes_.size() < 8) fail("too short to be a model file (" + std::to_string(bytes_.size()) + " bytes)");
    if (bytes_.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) fail("too large to be a model file");
    data_ = bytes_.data();
    // The verifier checks alignment relative to the buffer start; make that absolute.
    if (reinterpret_cast<std::uintptr_t>(data_) % 16 != 0) {
      aligned_.assign(bytes_.begin(), bytes_.end());
      data_ = aligned_.data();
    }
    if (!flatbuffers::BufferHasIdentifier(data_, tfl::ModelIdentifier()))
      fail("not a TFLite model (no TFL3 identifier)");
    // The length is bytes_.size() in both cases, because the copy has the same size as the
    // original.
    flatbuffers::Verifier verifier(data_, bytes_.size());
    if (!tfl::VerifyModelBuffer(verifier)) fail("corrupt or truncated model file (flatbuffer verification failed)");
  }

  std::string tensor_label(int index) const {
    const auto& t = graph_.tensors[static_cast<std::size_t>(index)];
    return "tensor " + std::to_string(index) + " '" + t.name + "'";
  }

  // For each tensor it records the name, a bounded shape and the type, and rejects unsupported
  // types and variable tensors. Only tensors with a non-empty inline buffer become constants.
  void read_tensors(const tfl::Model* model, const tfl::SubGraph* sg) {
    const auto* tensors = sg->tensors();
    if (!tensors) fail("the subgraph has no tensors");
    const auto* buffers = model->buffers();
    graph_.tensors.resize(tensors->size());
    types_.resize(tensors->size());
    constants_.resize(tensors->size());
    for (flatbuffers::uoffset_t i = 0; i < tensors->size(); ++i) {
      const tfl::Tensor* t = tensors->Get(i);
      TensorInfo& info = graph_.tensors[i];
      if (t->name()) info.name = t->name()->str();
      const std::string label = tensor_label(static_cast<int>(i));
      // A tensor with no shape or an empty shape counts as one element.
      std::int64_t count = 1;
      if (t->shape()) {
        for (int d : *t->shape()) {
          if (d < 1 || d > kMaxDim) fail(label + " has dimension " + std::to_string(d));
          count *= d;
          if (count > kMaxElements) fail(label + " is too large");
          info.shape.push_back(d);
        }
      }
      types_[i] = t->type();
      if (t->type() != kFloat32 && t->type() != kFloat16 && t->type() != kInt32)
        fail(label + " has type " + type_name(t->type()) + ", not supported");
      if (t->is_variable()) fail(label + " is a variable tensor, not supported");
      // Buffer index 0 is taken to mean no data, so the tensor is an activation.
      if (t->buffer() == 0) continue;
      if (!buffers || t->buffer() >= buffers->size()) fail(label + " refers to a missing buffer");
      const tfl::Buffer* buffer = buffers->Get(t->buffer());
      // Offset values 0 and 1 pass and the data is read from inside the flatbuffer.
      if (buffer->offset() > 1) fail(label + " keeps its data outside the flatbuffer, not supported");
      // An empty buffer leaves constants_ unset, so the tensor is treated like any non-constant
      // tensor.
      if (!buffer->data() || buffer->data()->size() == 0) continue;
      read_constant(static_cast<int>(i), t, buffer->data(), static_cast<std::size_t>(count));
    }
  }

  // Dense data must be exactly count times the element size: a 3x3 FLOAT32 tensor needs 36 bytes
  // and a 3x3 FLOAT16 one needs 18. Sparse data may hold fewer values, stored = bytes / size, and
  // its metadata is saved for a later DENSIFY.
  void read_constant(int index, const tfl::Tensor* t, const flatbuffers::Vector<std::uint8_t>* data,
                     std::size_t count) {
    const std::string label = tensor_label(index);
    Constant c;
    c.type = t->type();
    c.sparse = t->sparsity() != nullptr;
    // INT32 values, like FLOAT32 ones, take 4 bytes.
    const std::size_t elem = c.type == kFloat16 ? 2 : 4;
    std::size_t stored = count;
    if (c.sparse) {
      if (data->size() % elem != 0) fail(label + ": sparse data size is not a whole number of values");
      stored = data->size() / elem;
      read_sparsity(index, t->sparsity());
    } else if (data->size() != count * elem) {
      fail(label + " holds " + std::to_string(data->size()) + " bytes for " + std::to_string(count) + " values");
    }
    // memcpy: the data vector carries no alignment promise we rely on.
    if (c.type == kFloat32) {
      c.f32.resize(stored);
      std::memcpy(c.f32.data(), data->data(), stored * 4);
    } else if (c.type == kFloat16) {
      c.f16.resize(stored);
      std::memcpy(c.f16.data(), data->data(), stored * 2);
    } else {
      if (c.sparse) fail(label + ": sparse INT32 constants are not supported");
      c.i32.resize(stored);
      std::memcpy(c.i32.data(), data->data(), stored * 4);
    }
    constants_[static_cast<std::size_t>(index)] = std::move(c);
  }

  // Widens whichever integer vector the union holds to int. A null value or an unknown union type
  // gives an empty vector.
  static std::vector<int> index_vector(tfl::SparseIndexVector type, const void* value) {
    std::vector<int> out;
    if (!value) return out;
    switch (type) {
      case tfl::SparseIndexVector_Int32Vector:
        if (auto* v = static_cast<const tfl::Int32Vector*>(value)->values()) out.assign(v->begin(), v->end());
        break;
      case tfl::SparseIndexVector_Uint16Vector:
        if (auto* v = static_cast<const tfl::Uint16Vector*>(value)->values()) out.assign(v->begin(), v->end());
        break;
      case tfl::SparseIndexVector_Uint8Vector:
        if (auto* v = static_cast<const tfl::Uint8Vector*>(value)->values()) out.assign(v->begin(), v->end());
        break;
      default:
        break;
    }
    return out;
  }

  // Keeps the traversal order and one level per dimension entry: format 0 is dense with only
  // dense_size, and format 1 is compressed with segments and indices. Block maps are rejected. The
  // result is stored under the tensor index in sparsity_.
  void read_sparsity(int index, const tfl::SparsityParameters* sp) {
    kernels::Sparsity s;
    if (sp->block_map() && sp->block_map()->size() > 0)
      fail(tensor_label(index) + " is block-sparse, not supported");
    if (sp->traversal_order()) s.traversal_order.assign(sp->traversal_order()->begin(), sp->traversal_order()->end());
    if (sp->dim_metadata()) {
      for (const tfl::DimensionMetadata* dm : *sp->dim_metadata()) {
        kernels::SparseLevel lv;
        if (dm->format() != 0 && dm->format() != 1)
          fail(tensor_label(index) + " has sparse level format " + std::to_string(dm->format()));
        lv.dense = dm->format() == 0;
        lv.dense_size = dm->dense_size();
        if (!lv.dense) {
          lv.segments = index_vector(dm->array_segments_type(), dm->array_segments());
          lv.indices = index_vector(dm->array_indices_type(), dm->array_indices());
        }
        s.levels.push_back(std::move(lv));
      }
    }
    sparsity_.emplace_back(index, std::move(s));
  }

  // Linear search over the few sparse tensors. It is called only for constants marked sparse, and
  // read_constant recorded sparsity for each of those, so the logic_error is not reached from file
  // contents.
  const kernels::Sparsity& sparsity_of(int index) const {
    for (const auto& [i, s] : sparsity_)
      if (i == index) return s;
    throw std::logic_error("no sparsity");
  }

  int opcode_of(const tfl::Model* model, const tfl::Operator* op, std::size_t op_index) const {
    const auto* codes = model->operator_codes();
    if (!codes || op->opcode_index() >= codes->size())
      fail("op " + std::to_string(op_index) + " has a missing opcode");
    const tfl::OperatorCode* code = codes->Get(op->opcode_index());
    // A code may be recorded in either field. Taking the larger picks the one that is set: for
    // example, deprecated 3 and builtin 0 give 3, which is CONV_2D.
    return std::max<int>(code->builtin_code(), code->deprecated_builtin_code());
  }

  // Index -1 passes and is kept as a missing optional input. Callers check for negative entries
  // where an input is required.
  std::vector<int> tensor_list(const flatbuffers::Vector<std::int32_t>* v, const std::string& what) const {
    std::vector<int> out;
    if (!v) return out;
    for (int t : *v) {
      if (t < -1 || t >= static_cast<int>(graph_.tensors.size()))
        fail(what + " refers to tensor " + std::to_string(t) + ", which does not exist");
      out.push_back(t);
    }
    return out;
  }

  void read_ops(const tfl::Model* model, const tfl::SubGraph* sg) {
    if (!sg->operators()) return;
    for (flatbuffers::uoffset_t k = 0; k < sg->operators()->size(); ++k) read_op(model, sg->operators()->Get(k), k);
  }

  void read_op(const tfl::Model* model, const tfl::Operator* op, std::size_t k) {
    const int code = opcode_of(model, op, k);
    const std::string what = "op " + std::to_string(k);
    std::vector<int> in = tensor_list(op->inputs(), what);
    std::vector<int> out = tensor_list(op->outputs(), what);
    // Every op must have one real output. Its index is used below to look up the output's type,
    // shape and constant state.
    if (out.size() != 1 || out[0] < 0) fail(what + " must have exactly one output");
    const int o = out[0];
    // Writing into a tensor that already holds file data would clash with the folding below, which
    // stores constants by output index.
    if (constants_[static_cast<std::size_t>(o)]) fail(what + " writes into constant " + tensor_label(o));

    // Folding produces no Op. Its output becomes a new constant, and later ops read that constant
    // as ordinary weights.
    if (code == kDensify || code == kDequantize) {
      fold(code, in, o, what);
      return;
    }
    Op result;
    result.output = o;
    switch (code) {
      case kAdd: result.type = OpType::Add; break;
      case kConcatenation: result.type = OpType::Concatenation; break;
      case kConv2D: result.type = OpType::Conv2D; break;
      case kDepthwiseConv2D: result.type = OpType::DepthwiseConv2D; break;
      case kDepthToSpace: result.type = OpType::DepthToSpace; break;
      case kLogistic: result.type = OpType::Logistic; break;
      case kMaxPool2D: result.type = OpType::MaxPool2D; break;
      case kPad: result.type = OpType::Pad; break;
      case kReshape: result.type = OpType::Reshape; break;
      case kResizeBilinear: result.type = OpType::ResizeBilinear; break;
      // fail does not return, so result.type is always set after the switch.
      default: fail(what + ": unsupported op " + builtin_name(code));
    }
    const std::string label = what + " (" + op_name(result.type) + ")";
    read_params(op, result, in, label);
    // This runs after read_params because Pad, Reshape and ResizeBilinear trim their inputs to
    // in[0]. Their INT32 shape, size and padding constants therefore escape this FLOAT32 check.
    for (int t : result.inputs) {
      if (t < 0) continue;
      const auto& c = constants_[static_cast<std::size_t>(t)];
      // Constant inputs must by now be dense FLOAT32. A FLOAT16 weight with no DEQUANTIZE before
      // it, or a sparse weight never densified, fails here.
      if (c && (c->type != kFloat32 || c->sparse))
        fail(label + ": input " + tensor_label(t) + " is a " + (c->sparse ? "sparse " : "") + type_name(c->type) +
             " constant that no DEQUANTIZE/DENSIFY turns into FLOAT32");
      if (!c && types_[static_cast<std::size_t>(t)] != kFloat32)
        fail(label + ": input " + tensor_label(t) + " has type " + type_name(types_[static_cast<std::size_t>(t)]));
    }
    if (types_[static_cast<std::size_t>(o)] != kFloat32)
      fail(label + ": output " + tensor_label(o) + " has type " + type_name(types_[static_cast<std::size_t>(o)]));
    graph_.ops.push_back(std::move(result));
  }

  // DENSIFY scatters the stored values into a zero-filled array of full size and keeps the type.
  // DEQUANTIZE turns dense FLOAT16 into FLOAT32. Ops are read in file order, so a sparse FLOAT16
  // weight needs DENSIFY before DEQUANTIZE, because each step needs its source constant to exist
  // already.
  void fold(int code, const std::vector<int>& in, int o, const std::string& what) {
    const char* op = code == kDensify ? "DENSIFY" : "DEQUANTIZE";
    if (in.size() != 1 || in[0] < 0) fail(what + " (" + op + ") must have exactly one input");
    auto& source = constants_[static_cast<std::size_t>(in[0])];
    if (!source) fail(what + " (" + op + ") of a non-constant tensor is not supported");
    const auto& in_shape = graph_.tensors[static_cast<std::size_t>(in[0])].shape;
    // Equal shapes give the output constant the same element count as its source.
    if (in_shape != graph_.tensors[static_cast<std::size_t>(o)].shape)
      fail(what + " (" + op + "): output shape differs from input shape");
    Constant c;
    if (code == kDensify) {
      if (!source->sparse) fail(what + " (DENSIFY) of a tensor that is not sparse");
      if (types_[static_cast<std::size_t>(o)] != source->type) fail(what + " (DENSIFY) changes the type");
      std::vector<std::size_t> at;
      const std::size_t stored = source->type == kFloat16 ? source->f16.size() : source->f32.size();
      try {
        at = kernels::densify_indices(in_shape, sparsity_of(in[0]), stored);
      } catch (const std::invalid_argument& e) {
        fail(what + " (DENSIFY) of " + tensor_label(in[0]) + ": " + e.what());
      }
      const std::size_t n = kernels::element_count(in_shape);
      c.type = source->type;
      if (c.type == kFloat16) {
        c.f16.assign(n, 0);
        // at[i] is the flat position of the i-th stored value, so positions that are never stored
        // stay zero.
        for (std::size_t i = 0; i < at.size(); ++i) c.f16[at[i]] = source->f16[i];
      } else {
        c.f32.assign(n, 0.0f);
        for (std::size_t i = 0; i < at.size(); ++i) c.f32[at[i]] = source->f32[i];
      }
    } else {
      if (source->sparse || source->type != kFloat16 || types_[static_cast<std::size_t>(o)] != kFloat32)
        fail(what + " (DEQUANTIZE): only dense FLOAT16 to FLOAT32 is supported");
      c.type = kFloat32;
      c.f32.resize(source->f16.size());
      kernels::dequantize_fp16(source->f16, c.f32);
    }
    // The source constant stays in constants_ as well. Both are marked constant in read_io.
    constants_[static_cast<std::size_t>(o)] = std::move(c);
  }

  // Returns a reference into constants_, which stays valid only while this Reader lives.
  const std::vector<std::int32_t>& int_constant(int t, const std::string& label, const char* role) const {
    if (t < 0 || !constants_[static_cast<std::size_t>(t)] || constants_[static_cast<std::size_t>(t)]->type != kInt32)
      fail(label + ": its " + role + " must be a constant INT32 tensor");
    return constants_[static_cast<std::size_t>(t)]->i32;
  }

  // Only 0 (none) and 3 (RELU6) are accepted. For any other value fail throws, so nothing falls
  // off the end of the function.
  static kernels::Activation activation(int v, const std::string& label, const Reader& r) {
    if (v == 0) return kernels::Activation::None;
    if (v == 3) return kernels::Activation::Relu6;
    r.fail(label + ": fused activation " + std::to_string(v) + " is not supported");
  }

  static kernels::Padding padding(int v, const std::string& label, const Reader& r) {
    if (v == 0) return kernels::Padding::Same;
    if (v == 1) return kernels::Padding::Valid;
    r.fail(label + ": padding " + std::to_string(v) + " is not supported");
  }

  // With required false, a missing options table (NONE) gives nullptr and the caller keeps its
  // defaults. An options table of any other type always fails.
  template <typename T>
  const T* options(const tfl::Operator* op, tfl::BuiltinOptions type, const std::string& label, bool required) const {
    if (op->builtin_options_type() == type) return static_cast<const T*>(op->builtin_options());
    if (op->builtin_options_type() == tfl::BuiltinOptions_NONE && !required) return nullptr;
    fail(label + ": unexpected options type " + std::to_string(op->builtin_options_type()));
  }

  // Only the first min inputs must be present. Trailing optional ones, such as a convolution's
  // third input, may be -1.
  void need_inputs(const std::vector<int>& in, std::size_t min, std::size_t max, const std::string& label) const {
    if (in.size() < min || in.size() > max) fail(label + ": wrong number of inputs (" + std::to_string(in.size()) + ")");
    for (std::size_t i = 0; i < min; ++i)
      if (in[i] < 0) fail(label + ": input " + std::to_string(i) + " is missing");
  }

  // Accepts 1 to 4096, which also keeps zero strides and zero filter sizes out of the kernels.
  void check_positive(int v, const std::string& label, const char* what) const {
    if (v < 1 || v > 4096) fail(label + ": " + what + " " + std::to_string(v) + " is not supported");
  }

  void read_params(const tfl::Operator* op, Op& r, const std::vector<int>& in, const std::string& label) {
    OpParams& p = r.params;
    switch (r.type) {
      case OpType::Conv2D: {
        need_inputs(in, 2, 3, label);
        const auto* o = options<tfl::Conv2DOptions>(op, tfl::BuiltinOptions_Conv2DOptions, label, true);
        // The brace order follows the members of the conv parameters: padding, stride h and w,
        // dilation h and w, then activation.
        p.conv = {padding(o->padding(), label, *this), o->stride_h(), o->stride_w(), o->dilation_h_factor(),
                  o->dilation_w_factor(), activation(o->fused_activation_function(), label, *this)};
        r.inputs = in;
        break;
      }
      case OpType::DepthwiseConv2D: {
        need_inputs(in, 2, 3, label);
        const auto* o = options<tfl::DepthwiseConv2DOptions>(op, tfl::BuiltinOptions_DepthwiseConv2DOptions, label, true);
        p.conv = {padding(o->padding(), label, *this), o->stride_h(), o->stride_w(), o->dilation_h_factor(),
                  o->dilation_w_factor(), activation(o->fused_activation_function(), label, *this)};
        r.inputs = in;
        break;
      }
      case OpType::MaxPool2D: {
        need_inputs(in, 1, 1, label);
        const auto* o = options<tfl::Pool2DOptions>(op, tfl::BuiltinOptions_Pool2DOptions, label, true);
        p.pool = {padding(o->padding(), label, *this), o->stride_h(), o->stride_w(), o->filter_height(),
                  o->filter_width(), activation(o->fused_activation_function(), label, *this)};
        check_positive(p.pool.filter_h, label, "filter height");
        check_positive(p.pool.filter_w, label, "filter width");
        check_positive(p.pool.stride_h, label, "stride");
        check_positive(p.pool.stride_w, label, "stride");
        r.inputs = in;
        break;
      }
      case OpType::Add: {
        need_inputs(in, 2, 2, label);
        if (const auto* o = options<tfl::AddOptions>(op, tfl::BuiltinOptions_AddOptions, label, false))
          p.activation = activation(o->fused_activation_function(), label, *this);
        r.inputs = in;
        break;
      }
      case OpType::Concatenation: {
        // Up to 64 inputs are allowed, and unlike most ops every one of them is required.
        need_inputs(in, 1, 64, label);
        for (int t : in)
          if (t < 0) fail(label + ": an input is missing");
        const auto* o = options<tfl::ConcatenationOptions>(op, tfl::BuiltinOptions_ConcatenationOptions, label, true);
        p.activation = activation(o->fused_activation_function(), label, *this);
        const int rank = static_cast<int>(graph_.tensors[static_cast<std::size_t>(r.output)].shape.size());
        // A negative axis counts from the end, using the output's rank: -1 on a rank-4 output
        // becomes 3.
        p.axis = o->axis() < 0 ? o->axis() + rank : o->axis();
        if (p.axis < 0 || p.axis >= rank) fail(label + ": axis " + std::to_string(o->axis()) + " is out of range");
        r.inputs = in;
        break;
      }
      case OpType::DepthToSpace: {
        need_inputs(in, 1, 1, label);
        const auto* o = options<tfl::DepthToSpaceOptions>(op, tfl::BuiltinOptions_DepthToSpaceOptions, label, true);
        p.block_size = o->block_size();
        check_positive(p.block_size, label, "block size");
        r.inputs = in;
        break;
      }
      case OpType::Logistic:
        need_inputs(in, 1, 1, label);
        r.inputs = in;
        break;
      case OpType::Pad: {
        need_inputs(in, 2, 2, label);
        options<tfl::PadOptions>(op, tfl::BuiltinOptions_PadOptions, label, false);
        // The paddings tensor is rank pairs laid out flat: pads[2d] comes before dimension d and
        // pads[2d+1] after it. A rank-4 input therefore needs 8 values.
        const auto& pads = int_constant(in[1], label, "paddings");
        const std::size_t rank = graph_.tensors[static_cast<std::size_t>(in[0])].shape.size();
        if (pads.size() != rank * 2) fail(label + ": paddings do not match the input rank");
        for (std::size_t d = 0; d < rank; ++d) {
          if (pads[2 * d] < 0 || pads[2 * d + 1] < 0 || pads[2 * d] > 4096 || pads[2 * d + 1] > 4096)
            fail(label + ": padding amount out of range");
          p.pad_before.push_back(pads[2 * d]);
          p.pad_after.push_back(pads[2 * d + 1]);
        }
        // The amounts now live in the params, so only the data tensor stays as an input.
        r.inputs = {in[0]};
        break;
      }
      case OpType::Reshape: {
        need_inputs(in, 1, 2, label);
        // The shape input is optional. When it is present it must be a constant INT32 tensor that
        // agrees with the output's declared shape.
        if (in.size() == 2 && in[1] >= 0) check_reshape_target(int_constant(in[1], label, "shape"), r.output, label);
        r.inputs = {in[0]};
        break;
      }
      case OpType::ResizeBilinear: {
        need_inputs(in, 2, 2, label);
        if (const auto* o = options<tfl::ResizeBilinearOptions>(op, tfl::BuiltinOptions_ResizeBilinearOptions, label, false)) {
          p.align_corners = o->align_corners();
          p.half_pixel_centers = o->half_pixel_centers();
        }
        // The two options would define different sampling grids, so the pair is refused.
        if (p.align_corners && p.half_pixel_centers) fail(label + ": align_corners and half_pixel_centers both set");
        const auto& size = int_constant(in[1], label, "size");
        const auto& out_shape = graph_.tensors[static_cast<std::size_t>(r.output)].shape;
        // size holds [height, width] and must equal dimensions 1 and 2 of a 4-d output shape. For
        // example, {64, 64} matches {1, 64, 64, 32}.
        if (size.size() != 2 || out_shape.size() != 4 || size[0] != out_shape[1] || size[1] != out_shape[2])
          fail(label + ": size does not match the output shape");
        r.inputs = {in[0]};
        break;
      }
    }
    // Applies to both convolution types. It runs after the switch, once p.conv has been filled.
    if (r.type == OpType::Conv2D || r.type == OpType::DepthwiseConv2D) {
      check_positive(p.conv.stride_h, label, "stride");
      check_positive(p.conv.stride_w, label, "stride");
      check_positive(p.conv.dilation_h, label, "dilation");
      check_positive(p.conv.dilation_w, label, "dilation");
    }
  }

  // The output tensor's declared shape is what the runtime uses; the shape input must agree.
  void check_reshape_target(const std::vector<std::int32_t>& target, int output, const std::string& label) const {
    const auto& out_shape = graph_.tensors[static_cast<std::size_t>(output)].shape;
    if (target.size() != out_shape.size()) fail(label + ": shape input does not match the output tensor");
    int unknown = 0;
    for (std::size_t d = 0; d < target.size(); ++d) {
      // One -1 entry acts as a wildcard. A second -1 reaches the comparison and fails, because
      // every declared dimension is at least 1. For example, {1, -1, 4} against {1, 8, 4} passes,
      // but {-1, -1, 4} fails.
      if (target[d] == -1 && ++unknown == 1) continue;
      if (target[d] != out_shape[d]) fail(label + ": shape input does not match the output tensor");
    }
  }

  // Requires exactly one input and at least one output, each a non-constant FLOAT32 tensor. It
  // then marks every constant in the graph.
  void read_io(const tfl::SubGraph* sg) {
    std::vector<int> inputs = tensor_list(sg->inputs(), "the subgraph inputs");
    graph_.outputs = tensor_list(sg->outputs(), "the subgraph outputs");
    if (inputs.size() != 1 || inputs[0] < 0) fail("the model must have exactly one input");
    graph_.input = inputs[0];
    if (graph_.outputs.empty()) fail("the model has no outputs");
    for (int t : inputs) check_activation(t, "input");
    for (int t : graph_.outputs) check_activation(t, "output");
    // Move the folded FLOAT32 constants into the graph.
    for (std::size_t i = 0; i < constants_.size(); ++i) {
      if (!constants_[i]) continue;
      // Every constant is marked, folded intermediates included. Only dense FLOAT32 ones receive
      // data, so a FLOAT16 source of a DEQUANTIZE is marked constant with empty data.
      graph_.tensors[i].is_constant = true;
      if (constants_[i]->type == kFloat32 && !constants_[i]->sparse) graph_.tensors[i].data = std::move(constants_[i]->f32);
    }
  }

  void check_activation(int t, const char* role) const {
    if (t < 0) fail(std::string("a model ") + role + " is missing");
    if (constants_[static_cast<std::size_t>(t)]) fail(std::string("model ") + role + " " + tensor_label(t) + " is a constant");
    if (types_[static_cast<std::size_t>(t)] != kFloat32)
      fail(std::string("model ") + role + " " + tensor_label(t) + " has type " + type_name(types_[static_cast<std::size_t>(t)]));
  }

  const std::vector<std::uint8_t>& bytes_;
  const std::string& name_;
  // Filled only when the caller's bytes are misaligned. data_ points either into bytes_ or into
  // this copy.
  std::vector<std::uint8_t> aligned_;
  const std::uint8_t* data_ = nullptr;
  Graph graph_;
  // The file's type number for each tensor index, kept because TensorInfo does not carry the type.
  std::vector<int> types_;
  // Unset for tensors that hold no data. It is indexed like graph_.tensors.
  std::vector<std::optional<Constant>> constants_;
  // Pairs of a tensor index and its sparsity, searched by sparsity_of.
  std::vector<std::pair<int, kernels::Sparsity>> sparsity_;
};

}  // namespace

// The Reader is a temporary, so its references to bytes and name only need to last for this call.
Graph read_graph(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  return Reader(bytes, name).read();
}

}  // namespace landmarker::detail
