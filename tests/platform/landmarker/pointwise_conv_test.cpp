/*
 * Checks the sparse and dense pointwise convolution kernels, each on its best and its portable
 * path, against the reference conv_2d on random, mostly zero filters, and checks the zero fraction
 * at which the sparse kernel is worth using. A filter is cout rows of cin weights and the pixels
 * are fed as a 1 × pixels × 1 × cin image, so each output pixel is the filter times that pixel's
 * channels, plus bias, then the activation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "landmarker/dense_pointwise_conv.h"
#include "landmarker/reference_kernels.h"
#include "landmarker/sparse_pointwise_conv.h"

namespace {

using namespace landmarker::kernels;

struct SparseCase {
  int pixels, cin, cout;
  Activation activation;
  bool bias;
};

class PointwiseTest : public testing::TestWithParam<SparseCase> {};

// Both kernels, each on both paths, against the reference, on a 75 %-pruned filter with
// an all-zero row.
TEST_P(PointwiseTest, MatchesTheReference) {
  const SparseCase& c = GetParam();
  // Fixed seed, so every run sees the same filters and inputs.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  std::vector<float> filter(static_cast<std::size_t>(c.cout * c.cin)), bias(static_cast<std::size_t>(c.cout));
  // Each weight is kept with chance one in four, leaving about 75 % zero.
  for (float& w : filter) w = rng() % 4 == 0 ? value(rng) : 0.0f;
  std::fill_n(filter.begin(), c.cin, 0.0f);  // output channel 0: bias only
  for (float& b : bias) b = value(rng);
  std::vector<float> in(static_cast<std::size_t>(c.pixels * c.cin));
  for (float& v : in) v = value(rng);
  // Without bias the kernels get an empty vector and the reference a null pointer.
  if (!c.bias) bias.clear();

  std::vector<float> want(static_cast<std::size_t>(c.pixels * c.cout));
  ConvParams params;
  params.activation = c.activation;
  conv_2d({in.data(), {1, c.pixels, 1, c.cin}}, {filter.data(), {c.cout, 1, 1, c.cin}},
          {c.bias ? bias.data() : nullptr, {c.cout}}, params, {want.data(), {1, c.pixels, 1, c.cout}});
  float scale = 0.0f;
  for (float v : want) scale = std::max(scale, std::fabs(v));

  auto expect_near = [&](const std::vector<float>& got, const char* what) {
    // Tolerance scales with the largest reference output, so large sums are not held to an
    // absolute 1e-5.
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-5f * scale) << what << " at " << i;
  };
  ASSERT_TRUE(SparsePointwiseConv::worth_it(filter));
  const SparsePointwiseConv sparse(filter, bias, c.cin, c.cout, c.activation);
  const DensePointwiseConv dense(filter, bias, c.cin, c.cout, c.activation);
  const std::size_t pixels = static_cast<std::size_t>(c.pixels);
  // -99 shows up in any output the first run leaves unwritten.
  std::vector<float> got(want.size(), -99.0f);
  sparse.run(in.data(), got.data(), pixels, SparsePointwiseConv::Path::Best);
  expect_near(got, "sparse, best path");
  sparse.run(in.data(), got.data(), pixels, SparsePointwiseConv::Path::Portable);
  expect_near(got, "sparse, portable path");
  dense.run(in.data(), got.data(), pixels, DensePointwiseConv::Path::Best);
  expect_near(got, "dense, best path");
  dense.run(in.data(), got.data(), pixels, DensePointwiseConv::Path::Portable);
  expect_near(got, "dense, portable path");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PointwiseTest,
    testing::Values(SparseCase{64, 16, 24, Activation::Relu6, true},    // whole tiles; a last panel of 8
                    SparseCase{49, 400, 64, Activation::None, true},    // partial last tiles and blocks; input in chunks
                    SparseCase{7, 40, 8, Activation::Relu6, false},     // less than one tile, no bias
                    SparseCase{33, 12, 20, Activation::None, true},     // channels off the vector width
                    SparseCase{16, 24, 39, Activation::Relu6, true}));  // a last panel of 7; 4 pixels past the blocks

TEST(SparsePointwise, DenseFiltersAreLeftToTheDenseKernels) {
  std::vector<float> filter(64, 1.0f);
  // 40 of 64 zero is 62.5 %, refused; 48 of 64 is 75 %, accepted, so the cut lies between.
  std::fill_n(filter.begin(), 40, 0.0f);  // 62 % zero
  EXPECT_FALSE(SparsePointwiseConv::worth_it(filter));
  std::fill_n(filter.begin(), 48, 0.0f);
  EXPECT_TRUE(SparsePointwiseConv::worth_it(filter));
}

}  // namespace
