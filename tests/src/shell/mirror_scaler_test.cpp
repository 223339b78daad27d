#include "mirror_scaler.h"

#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// What the camera did before the one-pass scaler: mirror, scale, then swap channels.
void reference(const cv::Mat& crop, cv::Size size, cv::Mat& bgr, cv::Mat& rgb) {
  cv::Mat mirrored;
  cv::flip(crop, mirrored, 1);
  if (mirrored.size() == size) {
    bgr = mirrored;
  } else {
    cv::resize(mirrored, bgr, size, 0, 0, cv::INTER_LINEAR);
  }
  cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
}

struct ScaleCase {
  cv::Size from, to;
};

void expect_matches_reference(MirrorScaler& scaler, const cv::Mat& crop, cv::Size to, const std::string& what) {
  cv::Mat want_bgr, want_rgb, bgr, rgb;
  reference(crop, to, want_bgr, want_rgb);
  scaler.run(crop, to, bgr, rgb);
  ASSERT_EQ(bgr.size(), to) << what;
  ASSERT_EQ(rgb.size(), to) << what;
  EXPECT_EQ(cv::norm(bgr, want_bgr, cv::NORM_INF), 0) << what << " (BGR)";
  EXPECT_EQ(cv::norm(rgb, want_rgb, cv::NORM_INF), 0) << what << " (RGB)";
}

std::string name(const ScaleCase& c, MirrorScaler::Kernels kernels) {
  return std::to_string(c.from.width) + "x" + std::to_string(c.from.height) + " -> " + std::to_string(c.to.width) +
         "x" + std::to_string(c.to.height) + " kernels " + std::to_string(static_cast<int>(kernels));
}

}  // namespace

// Every kernel, pixel for pixel against flip + resize + cvtColor, on noise (so any
// rounding difference shows), with the crop a view inside a wider frame as the
// camera hands it over.
TEST(MirrorScaler, EqualsFlipResizeAndSwap) {
  std::vector<ScaleCase> cases = {
      {{1152, 720}, {1280, 800}},  // 1280x720 camera on a 16:10 screen
      {{1280, 720}, {1280, 720}},  // same size: mirror only
      {{640, 360}, {1280, 720}},   {{1920, 1080}, {1280, 720}}, {{921, 576}, {1280, 800}},
      {{1280, 720}, {640, 360}},   // exactly half
      {{1, 1}, {1280, 720}},       {{2, 1}, {3, 2}},             {{1, 7}, {4, 4}},
      {{5, 1}, {7, 3}},            {{7, 5}, {13, 9}},            {{1000, 700}, {333, 211}},
      {{6, 6}, {6, 6}},            {{4, 3}, {5, 3}},
  };
  cv::RNG rng(15);
  for (int i = 0; i < 40; ++i) {
    cases.push_back({{rng.uniform(1, 300), rng.uniform(1, 200)}, {rng.uniform(1, 400), rng.uniform(1, 200)}});
  }
  for (auto kernels : {MirrorScaler::Kernels::Best, MirrorScaler::Kernels::Sse2, MirrorScaler::Kernels::Portable,
                       MirrorScaler::Kernels::OpenCv}) {
    MirrorScaler scaler(kernels);
    for (const auto& c : cases) {
      cv::Mat frame(c.from.height + 2, c.from.width + 9, CV_8UC3);
      rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
      const cv::Mat crop = frame(cv::Rect(4, 1, c.from.width, c.from.height));
      expect_matches_reference(scaler, crop, c.to, name(c, kernels));
    }
  }
}

// The scaler keeps its tables between calls; a new size, and the old one again,
// must not pick up stale tables or rows.
TEST(MirrorScaler, AlternatingSizesStayExact) {
  MirrorScaler scaler;
  cv::RNG rng(16);
  const ScaleCase cases[] = {{{1152, 720}, {1280, 800}}, {{640, 480}, {1280, 800}}, {{1152, 720}, {1280, 800}},
                             {{1152, 720}, {1280, 720}}};
  for (const auto& c : cases) {
    cv::Mat crop(c.from, CV_8UC3);
    rng.fill(crop, cv::RNG::UNIFORM, 0, 256);
    expect_matches_reference(scaler, crop, c.to, name(c, MirrorScaler::Kernels::Best));
  }
}

TEST(MirrorScaler, RefusesWhatItCannotScale) {
  MirrorScaler scaler;
  cv::Mat bgr, rgb;
  EXPECT_THROW(scaler.run(cv::Mat(), {4, 4}, bgr, rgb), std::invalid_argument);
  EXPECT_THROW(scaler.run(cv::Mat(4, 4, CV_8UC4), {4, 4}, bgr, rgb), std::invalid_argument);
  EXPECT_THROW(scaler.run(cv::Mat(4, 4, CV_8UC3), {0, 4}, bgr, rgb), std::invalid_argument);
}
