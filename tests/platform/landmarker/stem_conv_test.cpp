/*
 * Checks that StemConv gives the reference result, where the reference pads the input explicitly
 * and then convolves, over several shapes, strides, activations and uneven pads. run must agree
 * twice in a row on changed input. make_row_blocked, fed by prepare, must write each output row as
 * 8-channel blocks without touching the spare room after each block. The test is skipped on CPUs
 * without AVX2 and FMA.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "landmarker/kernels/simd_path.h"
#include "landmarker/reference_kernels.h"
#include "landmarker/stem_conv.h"

namespace {

using namespace landmarker::kernels;

// One case: input height, width and channels, a square kernel size, stride, output channels,
// activation and the pad on each side.
struct StemCase {
  int h, w, cin, k, stride, cout;
  Activation activation;
  SpatialPad pad;
};

class StemConvTest : public testing::TestWithParam<StemCase> {};

TEST_P(StemConvTest, MatchesTheReference) {
  const StemCase& c = GetParam();
  const Shape filter_shape{c.cout, c.k, c.k, c.cin}, in_shape{1, c.h, c.w, c.cin};
  ASSERT_TRUE(StemConv::fits(filter_shape));
  // What the CPU can run, not pays_here(): that also turns the kernel down where AVX-512
  // makes the fast runtime quicker, and the kernel must still be right there.
  if (!cpu_supports(SimdPath::Avx2)) GTEST_SKIP() << "this CPU lacks avx2+fma";
  // A fixed seed keeps filter, bias and input the same on every run, so a failing index repeats.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> filter(element_count(filter_shape)), bias(static_cast<std::size_t>(c.cout)), in(element_count(in_shape));
  for (auto* v : {&filter, &bias, &in})
    for (float& x : *v) x = value(rng);
  ConvParams params;
  params.stride_h = params.stride_w = c.stride;
  params.activation = c.activation;
  // The reference pads, then convolves.
  const Shape padded_shape{1, c.h + c.pad.top + c.pad.bottom, c.w + c.pad.left + c.pad.right, c.cin};
  std::vector<float> padded(element_count(padded_shape));
  const std::vector<int> before{0, c.pad.top, c.pad.left, 0}, after{0, c.pad.bottom, c.pad.right, 0};
  landmarker::kernels::pad({in.data(), in_shape}, before, after, {padded.data(), padded_shape});
  // This is the valid output size of the padded input: the first case pads 19x21 to 21x23, giving
  // (21-3)/2+1 = 10 rows and (23-3)/2+1 = 11 columns.
  const Shape out_shape{1, (padded_shape[1] - c.k) / c.stride + 1, (padded_shape[2] - c.k) / c.stride + 1, c.cout};
  // got starts at -99 so any output the kernel fails to write shows up.
  std::vector<float> want(element_count(out_shape)), got(want.size(), -99.0f);
  conv_2d({padded.data(), padded_shape}, {filter.data(), filter_shape}, {bias.data(), {c.cout}}, params,
          {want.data(), out_shape});
  // The tolerance scales with the largest reference output magnitude.
  float scale = 0.0f;
  for (float v : want) scale = std::max(scale, std::fabs(v));

  const StemConv conv(filter, filter_shape, bias, in_shape, params, c.pad);
  for (int run = 0; run < 2; ++run) {  // the second run reuses the padded copy
    conv.run(in.data(), got.data());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f * scale) << "at " << i;
    // Negating both the input and its padded copy, whose zero border stays zero, gives the second
    // run new data, so stale state left from the first run would be caught.
    for (float& v : in) v = -v;
    for (float& v : padded) v = -v;
    conv_2d({padded.data(), padded_shape}, {filter.data(), filter_shape}, {bias.data(), {c.cout}}, params,
            {want.data(), out_shape});
  }

  // Row by row in blocks of 8 channels, with room after each block that stays untouched.
  const std::size_t ow = static_cast<std::size_t>(out_shape[2]), plane = ow * 8 + 5;
  std::vector<float> row(plane * static_cast<std::size_t>(c.cout / 8), -99.0f);
  const float* prepared = conv.prepare(in.data());
  for (int y = 0; y < out_shape[1]; ++y) {
    conv.make_row_blocked(prepared, y, row.data(), plane);
    for (std::size_t x = 0; x < ow; ++x)
      for (std::size_t o = 0; o < static_cast<std::size_t>(c.cout); ++o)
        ASSERT_NEAR(row[o / 8 * plane + x * 8 + o % 8], want[(static_cast<std::size_t>(y) * ow + x) * static_cast<std::size_t>(c.cout) + o],
                    1e-5f * scale) << "row " << y << ", pixel " << x << ", channel " << o;
    // The first spare float after each block must still hold -99.
    for (std::size_t b = 0; b < row.size(); b += plane) ASSERT_EQ(row[b + ow * 8], -99.0f) << "past the row";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StemConvTest,
    testing::Values(StemCase{19, 21, 3, 3, 2, 24, Activation::Relu6, {1, 1, 1, 1}},  // the models' stems; a short last block
                    StemCase{9, 10, 1, 5, 1, 8, Activation::None, {}},
                    StemCase{12, 13, 4, 3, 1, 16, Activation::Relu6, {.top = 0, .bottom = 2, .left = 1, .right = 0}}));

}  // namespace
