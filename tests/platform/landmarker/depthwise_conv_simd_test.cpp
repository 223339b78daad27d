/*
 * Checks the landmarker's AVX2 and AVX-512 depthwise convolution kernels against the plain
 * reference kernel depthwise_conv_2d. Every parameterised test runs once per SimdPath and skips
 * when the CPU lacks that instruction set. Each shape gets seeded random input, filter and bias,
 * and the output from a NaN-filled scratch buffer is compared to the reference within a tolerance
 * scaled to the largest reference value. Further tests check that output rows computed in any
 * order of pieces match one full run, that a preceding pad op can be folded into the kernel's
 * border, and which shapes supports() accepts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The vector kernels are internal to the landmarker; the test reaches them directly.
#include "landmarker/kernels/depthwise_conv_simd.h"

namespace {

using namespace landmarker::kernels;

// One shape: input height, width and channels, a square kernel, one stride used on both axes, and
// a batch of one image unless given.
struct Case {
  int h, w, channels, kernel, stride;
  Padding padding;
  bool relu6;
  int batch = 1;
};

// Builds the trace label. For example, {6, 5, 17, 3, 2, Same, true, 2} reads "2x6x5x17 k3 s2 same
// relu6".
std::string describe(const Case& c) {
  return std::to_string(c.batch) + "x" + std::to_string(c.h) + "x" + std::to_string(c.w) + "x" +
         std::to_string(c.channels) + " k" + std::to_string(c.kernel) + " s" + std::to_string(c.stride) +
         (c.padding == Padding::Same ? " same" : " valid") + (c.relu6 ? " relu6" : "");
}

// Every depthwise shape of the two pose models (the VALID ones follow an explicit pad),
// then odd sizes: channel counts that leave a partial vector on both paths, widths
// that end in blocks of 4, 2 and 1 pixels, and more than one image.
const std::vector<Case> kCases = {
    // landmark model
    {128, 128, 24, 3, 1, Padding::Same, true}, {130, 130, 32, 3, 2, Padding::Valid, true},
    {64, 64, 16, 3, 1, Padding::Same, true},   {64, 64, 96, 3, 1, Padding::Same, true},
    {68, 68, 96, 5, 2, Padding::Valid, true},  {32, 32, 24, 3, 1, Padding::Same, true},
    {32, 32, 144, 5, 1, Padding::Same, true},  {34, 34, 144, 3, 2, Padding::Valid, true},
    {16, 16, 56, 3, 1, Padding::Same, true},   {16, 16, 240, 3, 1, Padding::Same, true},
    {16, 16, 240, 5, 1, Padding::Same, true},  {16, 16, 336, 5, 1, Padding::Same, true},
    {20, 20, 336, 5, 2, Padding::Valid, true}, {8, 8, 576, 3, 1, Padding::Same, true},
    {8, 8, 576, 5, 1, Padding::Same, true},    {8, 8, 192, 3, 2, Padding::Same, true},
    {4, 4, 192, 3, 1, Padding::Same, true},    {4, 4, 192, 3, 2, Padding::Same, true},
    {2, 2, 192, 3, 1, Padding::Same, true},
    // detector
    {112, 112, 24, 3, 1, Padding::Same, true}, {114, 114, 64, 3, 2, Padding::Valid, true},
    {58, 58, 24, 3, 2, Padding::Valid, false}, {56, 56, 144, 3, 1, Padding::Same, true},
    {60, 60, 144, 5, 2, Padding::Valid, true}, {30, 30, 48, 3, 2, Padding::Valid, false},
    {28, 28, 40, 3, 1, Padding::Same, false},  {28, 28, 96, 3, 1, Padding::Same, false},
    {28, 28, 240, 5, 1, Padding::Same, true},  {30, 30, 240, 3, 2, Padding::Valid, true},
    {16, 16, 288, 3, 2, Padding::Valid, false}, {14, 14, 112, 3, 1, Padding::Same, false},
    {14, 14, 192, 3, 1, Padding::Same, false}, {14, 14, 480, 3, 1, Padding::Same, true},
    {14, 14, 480, 5, 1, Padding::Same, true},  {14, 14, 672, 5, 1, Padding::Same, true},
    {18, 18, 672, 5, 2, Padding::Valid, true}, {7, 7, 1152, 3, 1, Padding::Same, true},
    {7, 7, 1152, 5, 1, Padding::Same, true},
    // odd sizes
    {9, 7, 3, 3, 1, Padding::Same, false},     {11, 15, 21, 5, 2, Padding::Same, true},
    {12, 13, 12, 5, 2, Padding::Valid, false}, {6, 5, 17, 3, 2, Padding::Same, true, 2},
    {3, 1, 8, 5, 1, Padding::Same, true},
};

class DepthwiseConvSimdTest : public testing::TestWithParam<SimdPath> {
 protected:
  void SetUp() override {
    if (!cpu_supports(GetParam()))
      GTEST_SKIP() << "this CPU lacks " << (GetParam() == SimdPath::Avx512 ? "avx512f" : "avx2+fma");
  }
};

// Draws n values uniformly from [lo, hi).
std::vector<float> random_floats(std::size_t n, std::mt19937& rng, float lo, float hi) {
  std::uniform_real_distribution<float> d(lo, hi);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

TEST_P(DepthwiseConvSimdTest, MatchesTheReferenceOnEveryShape) {
  // The fixed seed makes a failure repeatable. One generator runs through every case, so each
  // case's data depends on the cases before it.
  std::mt19937 rng(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(describe(c));
    const Shape in_shape{c.batch, c.h, c.w, c.channels};
    // A 1 x k x k x channels filter gives a depth multiplier of one, the only multiplier
    // supports() accepts.
    const Shape f_shape{1, c.kernel, c.kernel, c.channels};
    // Both strides are equal and both dilations are 1.
    const ConvParams p{c.padding, c.stride, c.stride, 1, 1, c.relu6 ? Activation::Relu6 : Activation::None};
    // Every listed shape must be taken by the vector path; otherwise the comparison below would
    // not exercise it.
    ASSERT_TRUE(DepthwiseConvSimd::supports(in_shape, f_shape, p));
    const std::vector<float> in = random_floats(element_count(in_shape), rng, -3.0f, 3.0f);
    const std::vector<float> filter = random_floats(element_count(f_shape), rng, -1.0f, 1.0f);
    const std::vector<float> bias = random_floats(static_cast<std::size_t>(c.channels), rng, -1.0f, 1.0f);
    // The output size comes from the same padding rule the kernels use. For the 11x15, kernel 5,
    // stride 2 SAME case this gives ceil(11/2) = 6 rows and ceil(15/2) = 8 columns.
    const int out_h = compute_padding(c.padding, c.h, c.kernel, c.stride, 1).out;
    const int out_w = compute_padding(c.padding, c.w, c.kernel, c.stride, 1).out;
    const Shape out_shape{c.batch, out_h, out_w, c.channels};

    std::vector<float> want(element_count(out_shape));
    depthwise_conv_2d({in.data(), in_shape}, {filter.data(), f_shape}, {bias.data(), {c.channels}}, p,
                      {want.data(), out_shape});

    // The kernel object is built once from the filter, bias and params, then run on the input.
    const DepthwiseConvSimd conv(GetParam(), in_shape, {filter.data(), f_shape}, {bias.data(), {c.channels}}, p);
    // The scratch is shared between ops: stale NaNs in it must not reach the output.
    AlignedFloats scratch(conv.scratch_floats());
    std::fill_n(scratch.data(), scratch.size(), std::numeric_limits<float>::quiet_NaN());
    // A sentinel past the output catches a store beyond the last channel.
    std::vector<float> got(want.size() + 16, -99.0f);
    conv.run(in.data(), got.data(), scratch.data());

    // The tolerance is relative to the largest reference magnitude, so shapes with large outputs
    // are not held to a fixed absolute bound.
    float scale = 0.0f;
    for (float v : want) scale = std::max(scale, std::fabs(v));
    std::size_t bad = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (!(std::fabs(got[i] - want[i]) <= 1e-5f * scale)) ++bad;
    EXPECT_EQ(bad, 0u) << "of " << want.size() << " values, scale " << scale;
    // All 16 floats after the output must still hold the -99 sentinel.
    EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(want.size()), got.end(),
                            [](float v) { return v == -99.0f; }));
  }
}

TEST_P(DepthwiseConvSimdTest, RowsSplitAnyWayGiveTheSameOutput) {
  // What the thread pool does: rows in pieces, out of order.
  std::mt19937 rng(11);
  // Two 9x10 images with a 3x3, stride-2 SAME filter give 5x5 outputs each. The row_count of 10
  // covers both images, and the four pieces below cover rows 0..9 exactly once, out of order.
  const Shape in_shape{2, 9, 10, 24}, f_shape{1, 3, 3, 24};
  const ConvParams p{Padding::Same, 2, 2, 1, 1, Activation::Relu6};
  const std::vector<float> in = random_floats(element_count(in_shape), rng, -3.0f, 3.0f);
  const std::vector<float> filter = random_floats(element_count(f_shape), rng, -1.0f, 1.0f);
  // No bias is given here: an empty tensor.
  const DepthwiseConvSimd conv(GetParam(), in_shape, {filter.data(), f_shape}, {}, p);
  AlignedFloats scratch(conv.scratch_floats());
  std::fill_n(scratch.data(), scratch.size(), std::numeric_limits<float>::quiet_NaN());
  const std::size_t out_size = 2 * 5 * 5 * 24;
  std::vector<float> whole(out_size), pieces(out_size);
  conv.run(in.data(), whole.data(), scratch.data());
  ASSERT_EQ(conv.row_count(), 10);
  for (auto [first, count] : {std::pair{7, 3}, std::pair{2, 3}, std::pair{0, 2}, std::pair{5, 2}})
    conv.compute_rows(in.data(), pieces.data(), first, count, scratch.data());
  // Exact equality, because splitting the rows must not change any arithmetic.
  EXPECT_EQ(pieces, whole);
}

TEST_P(DepthwiseConvSimdTest, TakesAnEarlierPadIntoItsBorder) {
  // The pad ops before the models' VALID stride-2 layers, uneven here; and one before
  // a SAME layer, whose padding then counts from the padded size.
  std::mt19937 rng(5);
  const Shape in_shape{1, 9, 8, 20}, f_shape{1, 5, 5, 20};
  const std::vector<float> in = random_floats(element_count(in_shape), rng, -3.0f, 3.0f);
  const std::vector<float> filter = random_floats(element_count(f_shape), rng, -1.0f, 1.0f);
  const std::vector<float> bias = random_floats(20, rng, -1.0f, 1.0f);
  for (Padding padding : {Padding::Valid, Padding::Same}) {
    // The 12 x 11 padded shape is the 9 x 8 input plus three rows and three columns of padding,
    // split unevenly between the sides.
    const SpatialPad pad{1, 2, 3, 0};
    const Shape padded_shape{1, 12, 11, 20};
    const std::vector<int> before{0, pad.top, pad.left, 0}, after{0, pad.bottom, pad.right, 0};
    std::vector<float> padded(element_count(padded_shape));
    landmarker::kernels::pad({in.data(), in_shape}, before, after, {padded.data(), padded_shape});
    const ConvParams p{padding, 2, 2, 1, 1, Activation::Relu6};
    // VALID gives (12 - 5) / 2 + 1 = 4 rows and (11 - 5) / 2 + 1 = 4 columns. SAME on the padded
    // size gives ceil(12/2) = 6 and ceil(11/2) = 6.
    const int out_h = compute_padding(padding, 12, 5, 2, 1).out, out_w = compute_padding(padding, 11, 5, 2, 1).out;
    const Shape out_shape{1, out_h, out_w, 20};
    std::vector<float> want(element_count(out_shape)), got(want.size());
    depthwise_conv_2d({padded.data(), padded_shape}, {filter.data(), f_shape}, {bias.data(), {20}}, p,
                      {want.data(), out_shape});
    // The vector kernel takes the unpadded input plus the pad, and must match the reference run on
    // the padded copy.
    const DepthwiseConvSimd conv(GetParam(), in_shape, {filter.data(), f_shape}, {bias.data(), {20}}, p, pad);
    ASSERT_EQ(conv.row_count(), out_h);
    AlignedFloats scratch(conv.scratch_floats());
    conv.run(in.data(), got.data(), scratch.data());
    // This test uses a fixed absolute tolerance of 1.2e-4 instead of one scaled to the output.
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f * 12.0f) << "at " << i;
  }
}

// Both paths are instantiated on every machine, and SetUp skips the ones the CPU cannot run. The
// name function labels the instances Avx2 and Avx512 instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Paths, DepthwiseConvSimdTest, testing::Values(SimdPath::Avx2, SimdPath::Avx512),
                         [](const testing::TestParamInfo<SimdPath>& info) {
                           return std::string(info.param == SimdPath::Avx512 ? "Avx512" : "Avx2");
                         });

TEST(DepthwiseConvSimd, LeavesOtherShapesToXnnpack) {
  const ConvParams plain{Padding::Same, 1, 1, 1, 1, Activation::None};
  EXPECT_TRUE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 3, 4}, plain));
  // Four input channels with an eight-channel filter is a depth multiplier of 2.
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 3, 8}, plain));  // multiplier 2
  // A 7x7 kernel is refused; the accepted cases above use only kernels of 3 and 5.
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 7, 7, 4}, plain));
  // A non-square 3x5 kernel is refused.
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 5, 4}, plain));
  ConvParams p = plain;
  p.dilation_w = 2;
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 3, 4}, p));
  p = plain;
  p.stride_w = 2;
  // Unequal strides (1 and 2) are refused, and so, below, is stride 3 on both axes.
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 3, 4}, p));
  p.stride_h = p.stride_w = 3;
  EXPECT_FALSE(DepthwiseConvSimd::supports({1, 8, 8, 4}, {1, 3, 3, 4}, p));
}

}  // namespace
