// Video-mode smoothing: the one-euro filter, the visibility low-pass and their reset.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "landmarker/landmarks_smoother.h"
#include "landmarker/low_pass_filter.h"
#include "landmarker/one_euro_filter.h"

using namespace landmarker;

namespace {
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kFrame30 = kSecond / 30;
}  // namespace

TEST(OneEuroFilter, WorkedExampleAt30Hz) {
  OneEuroFilter f(30.0, 0.05, 80.0, 1.0);
  EXPECT_DOUBLE_EQ(f.apply(kSecond, 1.0 / 200, 100.0), 100.0);
  EXPECT_NEAR(f.apply(kSecond + kFrame30, 1.0 / 200, 110.0), 108.135, 2e-3);
}

TEST(OneEuroFilter, RateComesFromTheStampsAndStaleStampsPassThrough) {
  // Same samples 1/15 s apart: the filter must use 15 Hz, not its 30 Hz default.
  OneEuroFilter slow(30.0, 0.05, 80.0, 1.0);
  slow.apply(kSecond, 1.0 / 200, 100.0);
  EXPECT_NEAR(slow.apply(kSecond + 2 * kFrame30, 1.0 / 200, 110.0), 108.815, 2e-3);

  OneEuroFilter f(30.0, 0.05, 80.0, 1.0);
  f.apply(kSecond, 1.0 / 200, 100.0);
  EXPECT_DOUBLE_EQ(f.apply(kSecond, 1.0 / 200, 150.0), 150.0);
  EXPECT_DOUBLE_EQ(f.apply(kSecond - 1, 1.0 / 200, 150.0), 150.0);
}

TEST(LowPassFilter, VisibilityAlphaOneTenth) {
  LowPassFilter f(0.1f);
  EXPECT_FLOAT_EQ(f.apply(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(f.apply(0.0f), 0.9f);
  f.reset();
  EXPECT_FLOAT_EQ(f.apply(0.0f), 0.0f);
}

TEST(LandmarksSmoother, SmoothsInPixelsAndRestartsPositionsAfterReset) {
  LandmarksSmoother s;
  const NormRect scale_roi{0.5f, 0.5f, 0.5f, 0.5f, 0.0f};  // object scale (320 + 240) / 2 = 280 px
  const std::vector<NormalizedLandmark> first{{0.5f, 0.5f, 0.1f, 1.0f, 0.7f}};
  const std::vector<NormalizedLandmark> moved{{0.6f, 0.4f, 0.1f, 0.0f, 0.2f}};

  EXPECT_FLOAT_EQ(s.apply(first, kSecond, 640, 480, scale_roi)[0].x, 0.5f);
  const std::vector<NormalizedLandmark> out = s.apply(moved, kSecond + kFrame30, 640, 480, scale_roi);
  EXPECT_GT(out[0].x, 0.5f);
  EXPECT_LT(out[0].x, 0.6f);
  EXPECT_LT(out[0].y, 0.5f);
  EXPECT_GT(out[0].y, 0.4f);
  EXPECT_FLOAT_EQ(out[0].visibility, 0.9f);
  EXPECT_FLOAT_EQ(out[0].presence, 0.2f);  // never smoothed

  // After a frame without a pose, the next pose's positions are taken as they come;
  // its visibility still blends with the last pose's.
  s.reset();
  const std::vector<NormalizedLandmark> fresh = s.apply(moved, kSecond + 2 * kFrame30, 640, 480, scale_roi);
  EXPECT_FLOAT_EQ(fresh[0].x, 0.6f);
  EXPECT_FLOAT_EQ(fresh[0].y, 0.4f);
  EXPECT_FLOAT_EQ(fresh[0].visibility, 0.9f * 0.9f);
}

TEST(LandmarksSmoother, DegenerateScalePassesPositionsThrough) {
  LandmarksSmoother s;
  const std::vector<NormalizedLandmark> a{{0.5f, 0.5f, 0.0f, 1.0f, 1.0f}};
  const std::vector<NormalizedLandmark> b{{0.7f, 0.5f, 0.0f, 1.0f, 1.0f}};
  s.apply(a, kSecond, 640, 480, {0.5f, 0.5f, 0.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(s.apply(b, kSecond + kFrame30, 640, 480, {0.5f, 0.5f, NAN, 0.0f, 0.0f})[0].x, 0.7f);
}
