// The direct crop against OpenCV's warpPerspective + convertTo, the reference's own crop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "landmarker/image_to_tensor.h"
#include "landmarker/pose_landmarker.h"

using namespace landmarker;

namespace {

// The crop as the reference computes it: the region's corners onto the output's
// corners, an 8-bit perspective warp, then the scale to floats.
std::vector<float> opencv_crop(const cv::Mat& image, const PixelRoi& roi, cv::Size out, int border, float lo,
                               float hi) {
  // cv::RotatedRect takes its angle in degrees, while the region's rotation is in radians.
  const cv::RotatedRect rect({roi.x_center, roi.y_center}, {roi.width, roi.height},
                             static_cast<float>(roi.rotation * 180.0f / M_PI));
  cv::Point2f corners[4];
  // For an unrotated rect, points() returns bottom-left, top-left, top-right and bottom-right,
  // which is why the targets run (0,h), (0,0), (w,0), (w,h).
  rect.points(corners);
  const auto w = static_cast<float>(out.width), h = static_cast<float>(out.height);
  const cv::Point2f targets[4] = {{0, h}, {0, 0}, {w, 0}, {w, h}};
  cv::Mat crop;
  // The four point pairs fix the perspective transform. Samples outside the picture follow border,
  // and the constant border is 0.
  cv::warpPerspective(image, crop, cv::getPerspectiveTransform(corners, targets), out, cv::INTER_LINEAR, border,
                      cv::Scalar::all(0));
  std::vector<float> tensor(static_cast<std::size_t>(out.area()) * 3);
  // t wraps the vector's storage with the size and type convertTo produces, so the converted
  // values land directly in tensor.
  cv::Mat t(out, CV_32FC3, tensor.data());
  // Maps 0..255 onto lo..hi. With lo -1 and hi 1, byte 255 becomes 255 * 2/255 - 1 = 1 and byte 0
  // becomes -1.
  crop.convertTo(t, CV_32F, (hi - lo) / 255.0, lo);
  return tensor;
}

// Noise in a buffer of exactly the picture's size, so that a read past its last
// byte is a fault the sanitizers see.
struct NoisePicture {
  // Exactly w * h * 3 bytes with no row padding. The Mat wraps this buffer without copying it.
  NoisePicture(int w, int h, unsigned seed) : bytes(static_cast<std::size_t>(w) * h * 3) {
    cv::RNG rng(seed);
    // uniform(0, 256) excludes 256, so every byte value from 0 to 255 can occur.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng.uniform(0, 256));
    mat = cv::Mat(h, w, CV_8UC3, bytes.data());
  }
  std::vector<std::uint8_t> bytes;
  cv::Mat mat;
};

}  // namespace

TEST(DirectCrop, MatchesWarpPerspectiveInsideAcrossTheEdgeAndRotated) {
  NoisePicture wide(401, 299, 7);
  NoisePicture tiny(1, 1, 8), thin(1, 5, 9), small(2, 3, 10);
  cv::Mat parent(320, 480, CV_8UC3);
  cv::randu(parent, 0, 256);
  // Columns 80..479 of the 480-wide parent: rows step by the parent's width, and the view's last
  // byte is the parent's last byte.
  const cv::Mat view = parent(cv::Rect(80, 20, 400, 300));  // not continuous, ends where its parent does

  struct Case {
    const char* name;
    const cv::Mat* image;
    PixelRoi roi;
    cv::Size out;
    int border;
    float lo, hi;
  };
  const float r = 3.0f;  // rotation off every axis
  const std::vector<Case> cases{
      {"inside", &wide.mat, {200.3f, 150.7f, 180.0f, 180.0f, 0.0f}, {256, 256}, cv::BORDER_REPLICATE, 0, 1},
      {"inside rotated", &wide.mat, {190.0f, 140.0f, 150.0f, 150.0f, 0.41f}, {256, 256}, cv::BORDER_REPLICATE, 0, 1},
      {"upside down", &wide.mat, {200.0f, 150.0f, 120.0f, 120.0f, -r}, {256, 256}, cv::BORDER_REPLICATE, 0, 1},
      {"quarter turn", &wide.mat, {200.0f, 150.0f, 100.0f, 100.0f, 1.5707964f}, {256, 256}, cv::BORDER_REPLICATE, 0, 1},
      {"past the right and bottom", &wide.mat, {380.0f, 280.0f, 300.0f, 300.0f, 0.0f}, {256, 256},
       cv::BORDER_REPLICATE, 0, 1},
      {"past the left and top, rotated", &wide.mat, {20.0f, 10.0f, 260.0f, 260.0f, -0.7f}, {256, 256},
       cv::BORDER_REPLICATE, 0, 1},
      {"larger than the picture", &wide.mat, {200.0f, 150.0f, 900.0f, 900.0f, 2.2f}, {256, 256},
       cv::BORDER_REPLICATE, 0, 1},
      {"far off the picture", &wide.mat, {16000.0f, -9000.0f, 200.0f, 280.0f, 1.0f}, {256, 256},
       cv::BORDER_REPLICATE, 0, 1},
      {"letterboxed detector input", &wide.mat, {200.5f, 149.5f, 401.0f, 401.0f, 0.0f}, {224, 224},
       cv::BORDER_CONSTANT, -1, 1},
      {"zero border, rotated across the edge", &wide.mat, {30.0f, 280.0f, 200.0f, 200.0f, 0.9f}, {224, 224},
       cv::BORDER_CONSTANT, -1, 1},
      {"odd output size", &wide.mat, {100.0f, 100.0f, 90.0f, 60.0f, 0.2f}, {37, 21}, cv::BORDER_REPLICATE, 0, 1},
      {"view into a larger frame", &view, {350.0f, 250.0f, 200.0f, 200.0f, 0.3f}, {256, 256}, cv::BORDER_REPLICATE,
       0, 1},
      {"one pixel", &tiny.mat, {0.5f, 0.5f, 3.0f, 3.0f, 0.5f}, {16, 16}, cv::BORDER_REPLICATE, 0, 1},
      {"one pixel, zero border", &tiny.mat, {0.0f, 0.0f, 3.0f, 3.0f, 0.5f}, {16, 16}, cv::BORDER_CONSTANT, -1, 1},
      {"one column", &thin.mat, {0.0f, 2.0f, 4.0f, 6.0f, 0.1f}, {24, 24}, cv::BORDER_REPLICATE, 0, 1},
      {"two columns, zero border", &small.mat, {1.0f, 1.0f, 5.0f, 5.0f, -0.3f}, {24, 24}, cv::BORDER_CONSTANT, 0, 1},
  };
  // The largest error over all cases and paths, printed at the end for information only.
  double worst = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> want = opencv_crop(*c.image, c.roi, c.out, c.border, c.lo, c.hi);
    // All three crop paths must match the same OpenCV result.
    for (const CropPath path : {CropPath::Fastest, CropPath::Portable, CropPath::Remap}) {
      SCOPED_TRACE(path == CropPath::Fastest ? "fastest path" : path == CropPath::Portable ? "portable path" : "remap path");
      // Filled with NaN so any value a path leaves unwritten shows up as the worst difference.
      std::vector<float> got(want.size(), NAN);
      roi_to_tensor(*c.image, c.roi, c.out, c.border, c.lo, c.hi, got, path);
      double diff = 0;
      std::size_t at = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        const double d = std::abs(static_cast<double>(got[i]) - want[i]);
        if (!(d <= diff)) diff = d, at = i;  // NaN counts as worst
      }
      // Each pixel holds three floats, so at / 3 is the pixel index of the worst value.
      EXPECT_LE(diff, 1e-5) << "value " << at << " (pixel " << at / 3 << ") is " << got[at] << ", OpenCV gives "
                            << want[at];
      worst = std::max(worst, diff);
    }
  }
  std::cout << "[ crop ] largest difference to warpPerspective + convertTo: " << worst << "\n";
}

TEST(DirectCrop, RefusesWhatItCannotSample) {
  NoisePicture pic(8, 8, 1);
  std::vector<float> tensor(16 * 16 * 3);
  const PixelRoi roi{4, 4, 8, 8, 0};
  // A 99-float span is shorter than the 16 * 16 * 3 = 768 floats the output needs.
  EXPECT_THROW(roi_to_tensor(pic.mat, roi, {16, 16}, cv::BORDER_REPLICATE, 0, 1, std::span<float>(tensor).first(99)),
               LandmarkerError);
  // Only replicate and constant borders are accepted; reflect is refused.
  EXPECT_THROW(roi_to_tensor(pic.mat, roi, {16, 16}, cv::BORDER_REFLECT, 0, 1, tensor), LandmarkerError);
  cv::Mat grey(8, 8, CV_8UC1, cv::Scalar(0));
  // A single-channel picture is refused.
  EXPECT_THROW(roi_to_tensor(grey, roi, {16, 16}, cv::BORDER_REPLICATE, 0, 1, tensor), LandmarkerError);
  // So is an empty Mat.
  EXPECT_THROW(roi_to_tensor(cv::Mat(), roi, {16, 16}, cv::BORDER_REPLICATE, 0, 1, tensor), LandmarkerError);
}
