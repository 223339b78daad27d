/*
 * Checks each reference kernel on tiny tensors whose expected outputs can be worked out by hand.
 * It covers padding arithmetic, convolutions, resizing, depth-to-space, sparse densifying,
 * half-precision decoding, pooling, padding, concatenation and elementwise ops. Tensors are passed
 * as a data pointer plus a shape with channels last, and outputs go into caller-owned vectors
 * sized to the output shape. Several tests reuse one output vector across calls, so each call must
 * overwrite every element it owns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "landmarker/reference_kernels.h"

namespace {

using namespace landmarker::kernels;

// Fills n floats with start, start+1 and so on; the default of 1 gives the 4x4 ramp 1..16 used
// below, so window sums can be read off the grid.
std::vector<float> iota_floats(std::size_t n, float start = 1.0f) {
  std::vector<float> v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

// One expectation: the inputs to compute_padding, then the output length and the cells padded
// before and after.
struct PaddingCase {
  Padding padding;
  int in, kernel, stride, dilation;
  int out, before, after;
};

class PaddingTest : public testing::TestWithParam<PaddingCase> {};

TEST_P(PaddingTest, OutputSizeAndSplit) {
  const PaddingCase& c = GetParam();
  const PadAmount p = compute_padding(c.padding, c.in, c.kernel, c.stride, c.dilation);
  EXPECT_EQ(p.out, c.out);
  EXPECT_EQ(p.before, c.before);
  EXPECT_EQ(p.after, c.after);
}

// The Same rows follow out = ceil(in/stride) and total = max((out-1)*stride + effective kernel -
// in, 0), with an odd cell going after: in 8, kernel 3, stride 2 gives out 4 and total 6+3-8 = 1,
// so 0 before and 1 after. Dilation 2 makes a 3-tap kernel span 5 cells, so in 6 at stride 1 needs
// 4 cells, 2 per side. Valid rows give (in - kernel)/stride + 1, or 0 when the kernel is longer
// than the input, as in the last row.
INSTANTIATE_TEST_SUITE_P(
    SameAndValid, PaddingTest,
    testing::Values(PaddingCase{Padding::Same, 8, 3, 2, 1, 4, 0, 1},   // odd total: extra cell after
                    PaddingCase{Padding::Same, 4, 3, 2, 1, 2, 0, 1},
                    PaddingCase{Padding::Same, 7, 3, 2, 1, 4, 1, 1},   // even total: split evenly
                    PaddingCase{Padding::Same, 5, 3, 1, 1, 5, 1, 1},
                    PaddingCase{Padding::Same, 8, 2, 2, 1, 4, 0, 0},
                    PaddingCase{Padding::Same, 6, 3, 1, 2, 6, 2, 2},   // dilation widens the kernel
                    PaddingCase{Padding::Valid, 8, 3, 2, 1, 3, 0, 0},
                    PaddingCase{Padding::Valid, 2, 2, 1, 1, 1, 0, 0},
                    PaddingCase{Padding::Valid, 2, 3, 1, 1, 0, 0, 0}));

TEST(Conv2D, SameStrideTwoPadsAfterAndAppliesBiasAndRelu6) {
  // 4x4 ramp, 3x3 box filter, stride 2: windows start at rows/cols 0 and 2; the
  // extra pad cell is bottom/right.
  const std::vector<float> in = iota_floats(16);
  const std::vector<float> filter(9, 1.0f);
  // Bias -40 pulls the window sums 54, 45, 72 and 54 down to 14, 5, 32 and 14, so a missing or
  // doubled bias shows.
  const std::vector<float> bias{-40.0f};
  std::vector<float> out(4);
  ConvParams p{Padding::Same, 2, 2, 1, 1, Activation::None};
  conv_2d({in.data(), {1, 4, 4, 1}}, {filter.data(), {1, 3, 3, 1}}, {bias.data(), {1}}, p, {out.data(), {1, 2, 2, 1}});
  // Top-left window rows 0..2, cols 0..2: 1+2+3+5+6+7+9+10+11 = 54.
  // Top-right window cols 2..3 (col 4 is padding): 3+4+7+8+11+12 = 45.
  // Bottom-left rows 2..3: 9+10+11+13+14+15 = 72. Bottom-right: 11+12+15+16 = 54.
  EXPECT_EQ(out, (std::vector<float>{14, 5, 32, 14}));
  // Relu6 then clamps 14 and 32 to 6 and leaves 5, the one value already inside 0..6.
  p.activation = Activation::Relu6;
  conv_2d({in.data(), {1, 4, 4, 1}}, {filter.data(), {1, 3, 3, 1}}, {bias.data(), {1}}, p, {out.data(), {1, 2, 2, 1}});
  EXPECT_EQ(out, (std::vector<float>{6, 5, 6, 6}));
}

TEST(Conv2D, FilterIsOhwiAndChannelsMix) {
  // 1x1 conv, 2 input channels -> 3 output channels.
  const std::vector<float> in{1, 10};
  // Output channel comes first and input channel last: output 0 takes weights (1,0) giving 1,
  // output 1 takes (0,1) giving 10, output 2 takes (2,3) giving 2 + 30 = 32.
  const std::vector<float> filter{1, 0, 0, 1, 2, 3};  // [3,1,1,2]
  std::vector<float> out(3);
  // An empty bias view means no bias is added.
  conv_2d({in.data(), {1, 1, 1, 2}}, {filter.data(), {3, 1, 1, 2}}, {}, ConvParams{}, {out.data(), {1, 1, 1, 3}});
  EXPECT_EQ(out, (std::vector<float>{1, 10, 32}));
}

TEST(DepthwiseConv2D, MultiplierOrdersOutputChannelsPerInputChannel) {
  // 2 input channels, multiplier 2: output channel ic*2+m.
  const std::vector<float> in{1, 10};
  // Weights 1 and 2 apply to input channel 0 (value 1) and weights 3 and 4 to channel 1 (value
  // 10), giving 1, 2, 30 and 40, plus 0.5 from the last bias.
  const std::vector<float> filter{1, 2, 3, 4};  // [1,1,1,4]
  const std::vector<float> bias{0, 0, 0, 0.5f};
  std::vector<float> out(4);
  depthwise_conv_2d({in.data(), {1, 1, 1, 2}}, {filter.data(), {1, 1, 1, 4}}, {bias.data(), {4}}, ConvParams{},
                    {out.data(), {1, 1, 1, 4}});
  EXPECT_EQ(out, (std::vector<float>{1, 2, 30, 40.5f}));
}

TEST(DepthwiseConv2D, SameStrideTwoMatchesTheSplitOfPadding) {
  const std::vector<float> in = iota_floats(16);
  const std::vector<float> filter(9, 1.0f);
  std::vector<float> out(4);
  // Same windows as the Conv2D ramp test but with no bias, so the raw sums 54, 45, 72 and 54 show
  // the depthwise kernel splits padding the same way.
  depthwise_conv_2d({in.data(), {1, 4, 4, 1}}, {filter.data(), {1, 3, 3, 1}}, {}, {Padding::Same, 2, 2, 1, 1},
                    {out.data(), {1, 2, 2, 1}});
  EXPECT_EQ(out, (std::vector<float>{54, 45, 72, 54}));
}

TEST(ResizeBilinear, HalfPixelCentresAndAlignCorners) {
  const std::vector<float> in{0, 10};
  std::vector<float> out(4);
  // Here output x maps to source (x + 0.5) * 2/4 - 0.5, so x = 1 reads 0.25 and gives 2.5, while x
  // = 0 and x = 3 fall outside and clamp to the end values.
  resize_bilinear({in.data(), {1, 1, 2, 1}}, false, true, {out.data(), {1, 1, 4, 1}});
  EXPECT_EQ(out, (std::vector<float>{0, 2.5f, 7.5f, 10}));
  // With the first flag set the ends line up: the step is (2-1)/(4-1) = 1/3, so outputs 1 and 2
  // read a third and two thirds of the way from 0 to 10.
  resize_bilinear({in.data(), {1, 1, 2, 1}}, true, false, {out.data(), {1, 1, 4, 1}});
  EXPECT_NEAR(out[1], 10.0f / 3, 1e-5);
  EXPECT_NEAR(out[2], 20.0f / 3, 1e-5);
  EXPECT_EQ(out[3], 10.0f);
  // With neither flag the source position is x * 2/4, so x = 1 reads 0.5 giving 5, and x = 3 reads
  // 1.5, clamped to the last input.
  resize_bilinear({in.data(), {1, 1, 2, 1}}, false, false, {out.data(), {1, 1, 4, 1}});
  EXPECT_EQ(out, (std::vector<float>{0, 5, 10, 10}));
}

TEST(ResizeBilinear, BlendsRowsAndColumns) {
  const std::vector<float> in{0, 10, 20, 30};  // 2x2
  std::vector<float> out(16);
  resize_bilinear({in.data(), {1, 2, 2, 1}}, false, true, {out.data(), {1, 4, 4, 1}});
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  // Output (1,1) sits at source (0.25, 0.25), so each axis weights its two neighbours 0.75 and
  // 0.25, and each corner gets the product of its weights.
  EXPECT_FLOAT_EQ(out[5], 0.75f * 0.75f * 0 + 0.25f * 0.75f * 20 + 0.75f * 0.25f * 10 + 0.0625f * 30);
  EXPECT_FLOAT_EQ(out[15], 30.0f);
}

TEST(DepthToSpace, BlockTwoOrder) {
  const std::vector<float> in{0, 1, 2, 3};
  std::vector<float> out(4);
  // A single 1x1x4 pixel spreads over a 2x2 block in row-major order: channel y*2 + x goes to
  // output (y, x).
  depth_to_space({in.data(), {1, 1, 1, 4}}, 2, {out.data(), {1, 2, 2, 1}});
  EXPECT_EQ(out, (std::vector<float>{0, 1, 2, 3}));
  // Two output channels: each output pixel takes a consecutive pair.
  const std::vector<float> in2 = iota_floats(8, 0);
  std::vector<float> out2(8);
  depth_to_space({in2.data(), {1, 1, 1, 8}}, 2, {out2.data(), {1, 2, 2, 2}});
  EXPECT_EQ(out2, in2);
  // 1x2 input pixels: row 0 of the output interleaves both pixels' first pairs.
  const std::vector<float> in3 = iota_floats(8, 0);  // pixel 0: 0..3, pixel 1: 4..7
  std::vector<float> out3(8);
  // Output row 0 takes the first pair of each input pixel and row 1 the second pair: 0,1,4,5 then
  // 2,3,6,7.
  depth_to_space({in3.data(), {1, 1, 2, 4}}, 2, {out3.data(), {1, 2, 4, 1}});
  EXPECT_EQ(out3, (std::vector<float>{0, 1, 4, 5, 2, 3, 6, 7}));
}

TEST(Densify, WorkedExample) {
  Sparsity s;
  s.traversal_order = {0, 1};
  // Level 0 walks the 2 rows densely. Level 1 is compressed: row r's columns are
  // indices[segments[r] .. segments[r+1]), so row 0 holds column 2 and row 1 holds columns 0 and
  // 3, filled in order with 7, 8 and 9.
  s.levels = {SparseLevel{true, 2, {}, {}}, SparseLevel{false, 0, {0, 1, 3}, {2, 0, 3}}};
  const std::vector<float> values{7, 8, 9};
  EXPECT_EQ(densify({2, 4}, s, values), (std::vector<float>{0, 0, 7, 0, 8, 0, 0, 9}));
}

TEST(Densify, TraversalOrderTransposes) {
  // Column-major storage: level 0 walks dimension 1.
  Sparsity s;
  s.traversal_order = {1, 0};
  // Columns 0, 1 and 2 have segments [0,1), [1,1) and [1,2): column 0 gets row 1 = 5, column 1 is
  // empty and column 2 gets row 0 = 6, written back in row-major order.
  s.levels = {SparseLevel{true, 3, {}, {}}, SparseLevel{false, 0, {0, 1, 1, 2}, {1, 0}}};
  const std::vector<float> values{5, 6};
  EXPECT_EQ(densify({2, 3}, s, values), (std::vector<float>{0, 0, 6, 5, 0, 0}));
}

TEST(Densify, RejectsStructuresThatDoNotFit) {
  Sparsity good;
  good.traversal_order = {0, 1};
  good.levels = {SparseLevel{true, 2, {}, {}}, SparseLevel{false, 0, {0, 1, 3}, {2, 0, 3}}};
  const std::vector<float> three{1, 2, 3};

  Sparsity bad_index = good;
  // Index 4 lies past the 4 columns.
  bad_index.levels[1].indices = {2, 0, 4};
  EXPECT_THROW(densify({2, 4}, bad_index, three), std::invalid_argument);
  Sparsity short_segments = good;
  // Two segment bounds cannot describe 2 dense rows, which need 3.
  short_segments.levels[1].segments = {0, 1};
  EXPECT_THROW(densify({2, 4}, short_segments, three), std::invalid_argument);
  Sparsity past_indices = good;
  // A segment end of 9 runs past the 3 stored indices.
  past_indices.levels[1].segments = {0, 1, 9};
  EXPECT_THROW(densify({2, 4}, past_indices, three), std::invalid_argument);
  Sparsity not_permutation = good;
  // An order that repeats a dimension is not a permutation.
  not_permutation.traversal_order = {0, 0};
  EXPECT_THROW(densify({2, 4}, not_permutation, three), std::invalid_argument);
  Sparsity wrong_dense = good;
  // A dense size of 3 disagrees with the 2 rows of the shape.
  wrong_dense.levels[0].dense_size = 3;
  EXPECT_THROW(densify({2, 4}, wrong_dense, three), std::invalid_argument);
  // The value count must equal the 3 nonzeros implied by the last segment bound, neither fewer nor
  // more.
  EXPECT_THROW(densify({2, 4}, good, std::vector<float>{1, 2}), std::invalid_argument);
  EXPECT_THROW(densify({2, 4}, good, std::vector<float>{1, 2, 3, 4}), std::invalid_argument);
}

TEST(Dequantize, HalfToFloat) {
  // The cases span ordinary values, the largest finite value, the subnormal range scaled by 2^-24,
  // the smallest normal value, a value rounded to float, infinities of both signs, a NaN and a
  // zero with the sign bit set.
  EXPECT_EQ(half_to_float(0x3c00), 1.0f);
  EXPECT_EQ(half_to_float(0xc000), -2.0f);
  EXPECT_EQ(half_to_float(0x7bff), 65504.0f);
  EXPECT_EQ(half_to_float(0x0001), std::ldexp(1.0f, -24));  // smallest subnormal
  EXPECT_EQ(half_to_float(0x03ff), std::ldexp(1023.0f, -24));  // largest subnormal
  EXPECT_EQ(half_to_float(0x0400), std::ldexp(1.0f, -14));
  EXPECT_FLOAT_EQ(half_to_float(0x3555), 0.333251953125f);
  EXPECT_EQ(half_to_float(0x7c00), std::numeric_limits<float>::infinity());
  EXPECT_EQ(half_to_float(0xfc00), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(half_to_float(0x7e00)));
  EXPECT_TRUE(std::signbit(half_to_float(0x8000)));
}

TEST(MaxPool2D, PaddingIsIgnoredNotZero) {
  // Every input is -5, so if padded cells counted as zeros the maxima would be 0; all -5 shows
  // that padding is skipped.
  const std::vector<float> in(9, -5.0f);
  std::vector<float> out(4);
  max_pool_2d({in.data(), {1, 3, 3, 1}}, {Padding::Same, 2, 2, 2, 2, Activation::None}, {out.data(), {1, 2, 2, 1}});
  EXPECT_EQ(out, (std::vector<float>(4, -5.0f)));
  const std::vector<float> ramp = iota_floats(16);
  // Valid 2x2 windows of the ramp at stride 2 each take their bottom-right value: 6, 8, 14 and 16.
  max_pool_2d({ramp.data(), {1, 4, 4, 1}}, {Padding::Valid, 2, 2, 2, 2, Activation::None}, {out.data(), {1, 2, 2, 1}});
  EXPECT_EQ(out, (std::vector<float>{6, 8, 14, 16}));
}

TEST(Pad, ZerosAroundThePerDimensionAmounts) {
  const std::vector<float> in{1, 2};  // [1,1,2,1]
  const std::vector<int> before{0, 1, 0, 0}, after{0, 1, 1, 0};
  // Prefilled with -1 so that any cell pad should zero but leaves alone would show.
  std::vector<float> out(9, -1.0f);
  // One row above, one row below and one column on the right: the 1x2 input lands in row 1,
  // columns 0 and 1 of the 3x3 output.
  pad({in.data(), {1, 1, 2, 1}}, before, after, {out.data(), {1, 3, 3, 1}});
  EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 1, 2, 0, 0, 0, 0}));
}

TEST(Concatenation, JoinsAlongTheMiddleAxis) {
  const std::vector<float> a{1, 2, 3, 4};  // [2,1,2]
  const std::vector<float> b{5, 6, 7, 8, 9, 10, 11, 12};  // [2,2,2]
  std::vector<float> out(12);
  const std::vector<TensorView> ins{{a.data(), {2, 1, 2}}, {b.data(), {2, 2, 2}}};
  // Along axis 1, each of the 2 outer slices writes a's 1x2 block and then b's 2x2 block:
  // 1,2,5,6,7,8 then 3,4,9,10,11,12.
  concatenation(ins, 1, {out.data(), {2, 3, 2}});
  EXPECT_EQ(out, (std::vector<float>{1, 2, 5, 6, 7, 8, 3, 4, 9, 10, 11, 12}));
}

TEST(Elementwise, AddLogisticReshape) {
  const std::vector<float> a{1, 2, 3}, b{4, 5, -10};
  std::vector<float> out(3);
  // The sums 5, 7 and -7 clamp under Relu6 to 5, 6 and 0.
  add({a.data(), {3}}, {b.data(), {3}}, Activation::Relu6, {out.data(), {3}});
  EXPECT_EQ(out, (std::vector<float>{5, 6, 0}));
  logistic({b.data(), {3}}, {out.data(), {3}});
  EXPECT_FLOAT_EQ(out[0], 1.0f / (1.0f + std::exp(-4.0f)));
  const std::vector<float> zero{0};
  // The logistic of 0 is exactly one half.
  logistic({zero.data(), {1}}, {out.data(), {1}});
  EXPECT_EQ(out[0], 0.5f);
  // out still holds earlier results; reshape copies all three of a's values over them, in the same
  // order under the new shape.
  reshape({a.data(), {3}}, {out.data(), {1, 3}});
  EXPECT_EQ(out, a);
}

}  // namespace
