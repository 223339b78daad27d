#pragma once
// Reference kernels: plain loops over NHWC float tensors. They are the oracle for the
// fast runtime and its fallback for nodes the fast runtime refuses. Each one checks
// nothing the loader has already checked; callers pass consistent shapes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace landmarker::kernels {

using Shape = std::vector<int>;

struct TensorView {
  const float* data = nullptr;
  Shape shape;
};

struct OutView {
  float* data = nullptr;
  Shape shape;
};

std::size_t element_count(const Shape& shape);

enum class Activation { None, Relu6 };
enum class Padding { Same, Valid };

// Output size and padding along one spatial axis.
struct PadAmount {
  int out = 0;
  int before = 0;
  int after = 0;
};
PadAmount compute_padding(Padding padding, int in, int kernel, int stride, int dilation);

// Zeros an earlier pad op put around a picture, for a kernel that takes them into its
// own border.
struct SpatialPad {
  int top = 0, bottom = 0, left = 0, right = 0;
};

struct ConvParams {
  Padding padding = Padding::Valid;
  int stride_h = 1, stride_w = 1;
  int dilation_h = 1, dilation_w = 1;
  Activation activation = Activation::None;
};

struct PoolParams {
  Padding padding = Padding::Valid;
  int stride_h = 1, stride_w = 1;
  int filter_h = 1, filter_w = 1;
  Activation activation = Activation::None;
};

float activate(float v, Activation activation);

// Elementwise; both operands have the output's shape.
void add(const TensorView& a, const TensorView& b, Activation activation, OutView out);
// Joins the inputs along `axis` (already non-negative).
void concatenation(std::span<const TensorView> inputs, int axis, OutView out);
// filter OHWI [Cout, KH, KW, Cin], bias [Cout].
void conv_2d(const TensorView& in, const TensorView& filter, const TensorView& bias,
             const ConvParams& params, OutView out);
// filter [1, KH, KW, Cin * M], bias [Cin * M]; output channel ic * M + m.
void depthwise_conv_2d(const TensorView& in, const TensorView& filter, const TensorView& bias,
                       const ConvParams& params, OutView out);
void depth_to_space(const TensorView& in, int block_size, OutView out);
// IEEE binary16 to binary32, subnormals, infinities and NaN included.
float half_to_float(std::uint16_t h);
void dequantize_fp16(std::span<const std::uint16_t> in, std::span<float> out);
void logistic(const TensorView& in, OutView out);
// Padding cells are skipped, never taken as zero.
void max_pool_2d(const TensorView& in, const PoolParams& params, OutView out);
// before/after: one pair per dimension; the new cells are 0.
void pad(const TensorView& in, std::span<const int> before, std::span<const int> after, OutView out);
void reshape(const TensorView& in, OutView out);
void resize_bilinear(const TensorView& in, bool align_corners, bool half_pixel_centers, OutView out);

// One level of a sparse tensor's storage, in traversal order.
struct SparseLevel {
  bool dense = true;
  int dense_size = 0;             // dense levels
  std::vector<int> segments;      // CSR levels
  std::vector<int> indices;       // CSR levels
};

struct Sparsity {
  std::vector<int> traversal_order;
  std::vector<SparseLevel> levels;
};

// Row-major index in the dense tensor of each stored value, in storage order. Throws
// std::invalid_argument when the structure does not fit `shape` or `stored_count`.
std::vector<std::size_t> densify_indices(const Shape& shape, const Sparsity& sparsity,
                                         std::size_t stored_count);
std::vector<float> densify(const Shape& shape, const Sparsity& sparsity, std::span<const float> values);

}  // namespace landmarker::kernels
