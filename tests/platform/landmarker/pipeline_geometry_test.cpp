// The detector's and landmark stage's arithmetic, against worked values.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "landmarker/detection_decoder.h"
#include "landmarker/heatmap_refiner.h"
#include "landmarker/image_to_tensor.h"
#include "landmarker/landmark_decoder.h"
#include "landmarker/landmark_projection.h"
#include "landmarker/letterbox.h"
#include "landmarker/pose_roi.h"
#include "landmarker/ssd_anchors.h"
#include "landmarker/weighted_nms.h"

using namespace landmarker;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

// Worked for a 224-pixel input: 28 × 28 cells at stride 8 with two anchors each give 1568, 14 × 14
// at stride 16 with two each add 392 to reach 1960, and 7 × 7 at stride 32 with six each add 294,
// for 2254.
TEST(SsdAnchors, CountAndOrderFollowTheModelsConcatenation) {
  const std::vector<Anchor> a = pose_detector_anchors();
  ASSERT_EQ(a.size(), 2254u);
  struct Case {
    std::size_t index;
    float x, y;
  };
  // Stride 8 (two per cell), then stride 16 from 1568, then the merged stride-32 layers from 1960.
  for (const Case& c : {Case{0, 0.017857f, 0.017857f}, Case{1, 0.017857f, 0.017857f}, Case{2, 0.053571f, 0.017857f},
                        Case{1567, 0.982143f, 0.982143f}, Case{1568, 0.035714f, 0.035714f},
                        Case{1960, 0.071429f, 0.071429f}, Case{1965, 0.071429f, 0.071429f},
                        Case{1966, 0.214286f, 0.071429f}, Case{2253, 0.928571f, 0.928571f}}) {
    SCOPED_TRACE(c.index);
    // Centres are (cell + 0.5) / cells per side: index 2 is the second stride-8 cell, 1.5 / 28 =
    // 0.053571, while the six anchors 1960 to 1965 share 0.5 / 7 and index 1966 moves on to 1.5 /
    // 7 = 0.214286.
    EXPECT_NEAR(a[c.index].x_center, c.x, 1e-5);
    EXPECT_NEAR(a[c.index].y_center, c.y, 1e-5);
    // Every anchor has unit width and height, as the hand-made anchors in the decoder test below
    // also do.
    EXPECT_EQ(a[c.index].width, 1.0f);
    EXPECT_EQ(a[c.index].height, 1.0f);
  }
}

TEST(DetectionDecoder, DecodesBoxKeypointsAndKeepsScoreAtThreshold) {
  // Anchors are {x_center, y_center, width, height}; each anchor owns 12 box values, the x, y, w,
  // h offsets and then four keypoint x, y pairs, in pixels of the 224-pixel input.
  const std::vector<Anchor> anchors{{0.5f, 0.5f, 1, 1}, {0.25f, 0.75f, 1, 1}, {0.5f, 0.5f, 1, 1}};
  std::vector<float> boxes(3 * 12, 0.0f);
  // Anchor 0: x +22.4 px (0.1), w 44.8 px (0.2), h 22.4 px, keypoint 1 at -22.4 px in y.
  boxes[0] = 22.4f;
  boxes[2] = 44.8f;
  boxes[3] = 22.4f;
  boxes[7] = -22.4f;
  // Anchor 2 has a negative width: dropped whatever its score.
  boxes[2 * 12 + 2] = -1.0f;
  const std::vector<float> scores{0.0f, -0.01f, 5.0f};

  const std::vector<Detection> d = decode_detections(boxes, scores, anchors, 0.5f);
  ASSERT_EQ(d.size(), 1u);  // sigmoid(0) = 0.5 is kept at threshold 0.5; sigmoid(-0.01) is not
  EXPECT_FLOAT_EQ(d[0].score, 0.5f);
  // Worked: x centre 0.5 + 22.4 / 224 = 0.6 and width 0.2 give xmin 0.5; y centre stays 0.5 with
  // height 0.1, so ymin 0.45; keypoint 1's y is 0.5 - 0.1 = 0.4.
  EXPECT_NEAR(d[0].xmin, 0.6f - 0.1f, 1e-6);
  EXPECT_NEAR(d[0].width, 0.2f, 1e-6);
  EXPECT_NEAR(d[0].ymin, 0.45f, 1e-6);
  EXPECT_NEAR(d[0].keypoints[0].x, 0.5f, 1e-6);
  EXPECT_NEAR(d[0].keypoints[1].y, 0.4f, 1e-6);

  // Huge logits are clipped, not overflowed.
  const std::vector<float> big{1e30f, -1e30f, std::nanf("")};
  // All offsets are 1.0, so every box has positive size and only the scores decide: 1e30 gives
  // exactly 1.0, while -1e30 and NaN fall short of 0.5.
  const std::vector<Detection> d2 = decode_detections(std::vector<float>(36, 1.0f), big, anchors, 0.5f);
  ASSERT_EQ(d2.size(), 1u);
  EXPECT_FLOAT_EQ(d2[0].score, 1.0f);

  // Two scores for three anchors is a length mismatch, refused with LandmarkerError.
  EXPECT_THROW(decode_detections(boxes, std::vector<float>(2), anchors, 0.5f), LandmarkerError);
}

TEST(WeightedNms, MergesOverlapsByScoreAndKeepsSeparateBoxes) {
  // Builds a box {xmin, ymin, width, height, score} with keypoint 0 at (kp_x, 0.5), so the merging
  // of keypoints can be traced too.
  auto det = [](float xmin, float ymin, float w, float h, float score, float kp_x) {
    Detection d{xmin, ymin, w, h, score, {}};
    d.keypoints[0] = {kp_x, 0.5f};
    return d;
  };
  const Detection a = det(0.0f, 0.0f, 1.0f, 1.0f, 0.9f, 0.0f);
  const Detection b = det(0.1f, 0.0f, 1.0f, 1.0f, 0.6f, 1.0f);
  const Detection far = det(5.0f, 5.0f, 1.0f, 1.0f, 0.7f, 9.0f);
  // Worked: a spans x 0..1 and b x 0.1..1.1 at equal height, so intersection 0.9 over union 1.1 is
  // 0.818.
  EXPECT_NEAR(box_iou(a, b), 0.818f, 1e-3);

  struct Case {
    float threshold;
    std::size_t outputs;
    float xmin0;
  };
  // Above the threshold the two merge (weighted 0.9:0.6); below it they stay apart.
  for (const Case& c : {Case{0.3f, 2, 0.04f}, Case{0.5f, 2, 0.04f}, Case{0.9f, 3, 0.0f}}) {
    SCOPED_TRACE(c.threshold);
    // Input order is b, far, a, yet outputs come highest score first; at 0.3 and 0.5 the pair
    // merges to xmin (0.9 × 0 + 0.6 × 0.1) / 1.5 = 0.04 with the top score 0.9, while at 0.9 the
    // IoU falls short and a, far, b stay apart.
    const std::vector<Detection> out = weighted_nms({b, far, a}, c.threshold);
    ASSERT_EQ(out.size(), c.outputs);
    EXPECT_NEAR(out[0].xmin, c.xmin0, 1e-5);
    EXPECT_NEAR(out[0].width, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(out[0].score, 0.9f);
    EXPECT_FLOAT_EQ(out[1].score, 0.7f);
  }
  // Keypoints merge with the same weights: (0.9 × 0 + 0.6 × 1) / 1.5 = 0.4.
  EXPECT_NEAR(weighted_nms({a, b}, 0.3f)[0].keypoints[0].x, 0.4f, 1e-5);
  // A zero-area box overlaps nothing, itself included: no endless loop.
  EXPECT_TRUE(weighted_nms({det(0.5f, 0.5f, 0.0f, 0.0f, 0.9f, 0.0f)}, 0.3f).empty());
}

TEST(Letterbox, PadsTheShortSideAndRemovalUndoesIt) {
  // A 640 × 480 picture becomes a 640-pixel square; the missing (640 - 480) / 640 = 0.25 of the
  // height is split 0.125 to the top and 0.125 to the bottom.
  const Letterbox landscape = letterbox(640, 480, 224, 224);
  EXPECT_FLOAT_EQ(landscape.padding.left, 0.0f);
  EXPECT_FLOAT_EQ(landscape.padding.top, 0.125f);
  EXPECT_FLOAT_EQ(landscape.padding.bottom, 0.125f);
  EXPECT_FLOAT_EQ(landscape.roi.width, 640.0f);
  EXPECT_FLOAT_EQ(landscape.roi.height, 640.0f);

  Detection d{};
  d.keypoints[0] = {0.5f, 0.25f};
  d.ymin = 0.125f;
  d.height = 0.75f;
  // Worked: y maps to (y - top) / (1 - top - bottom), so keypoint y 0.25 becomes 0.125 / 0.75 =
  // 0.16667 and the box 0.125..0.875 stretches to 0..1; x stays put since left padding is zero.
  const Detection back = remove_letterbox(d, landscape.padding);
  EXPECT_NEAR(back.keypoints[0].x, 0.5f, 1e-6);
  EXPECT_NEAR(back.keypoints[0].y, 0.16667f, 1e-5);
  EXPECT_NEAR(back.ymin, 0.0f, 1e-6);
  EXPECT_NEAR(back.height, 1.0f, 1e-6);

  // Portrait 300 × 600: the square side is the longer 600, and (600 - 300) / 600 = 0.5 is split
  // 0.25 to each side.
  const Letterbox portrait = letterbox(300, 600, 224, 224);
  EXPECT_FLOAT_EQ(portrait.padding.left, 0.25f);
  EXPECT_FLOAT_EQ(portrait.padding.right, 0.25f);
  EXPECT_FLOAT_EQ(portrait.padding.top, 0.0f);
  EXPECT_FLOAT_EQ(portrait.roi.width, 600.0f);
}

TEST(Letterbox, DetectorTensorHasMinusOneBorderAndScaledValues) {
  cv::Mat rgb(480, 640, CV_8UC3, cv::Scalar(255, 0, 51));
  std::vector<float> tensor(224 * 224 * 3);
  const Letterbox lb = letterbox(640, 480, 224, 224);
  // Range -1..1 maps a byte v to v × 2 / 255 - 1, so channel 0 = 255 gives 1 and channel 2 = 51
  // gives -0.6; pixels outside the picture read as -1.
  roi_to_tensor(rgb, lb.roi, {224, 224}, cv::BORDER_CONSTANT, -1.0f, 1.0f, tensor);
  // Tensor layout is row-major height × width × channel.
  auto at = [&](int x, int y, int c) { return tensor[(y * 224 + x) * 3 + c]; };
  // Rows 0..27 lie in the top padding (0.125 * 224 = 28).
  EXPECT_FLOAT_EQ(at(100, 5, 0), -1.0f);
  EXPECT_FLOAT_EQ(at(100, 220, 1), -1.0f);
  EXPECT_NEAR(at(100, 112, 0), 1.0f, 1e-6);
  EXPECT_NEAR(at(100, 112, 1), -1.0f, 1e-6);
  EXPECT_NEAR(at(100, 112, 2), 51 * 2.0f / 255 - 1, 1e-6);

  // A 100-float buffer cannot hold 224 × 224 × 3 values, so the call is refused.
  EXPECT_THROW(roi_to_tensor(rgb, lb.roi, {224, 224}, cv::BORDER_CONSTANT, -1, 1,
                             std::span<float>(tensor).first(100)),
               LandmarkerError);
}

TEST(PoseRoi, WorkedExampleAndRotationTable) {
  // Worked: the scale point lies 0.4 × 480 = 192 pixels straight above the centre, giving no
  // rotation and a 480-pixel square, which is 480 / 640 = 0.75 of the width and 1.0 of the height.
  const NormRect r = pose_roi({0.5f, 0.6f}, {0.5f, 0.2f}, 640, 480);
  EXPECT_FLOAT_EQ(r.x_center, 0.5f);
  EXPECT_FLOAT_EQ(r.y_center, 0.6f);
  EXPECT_NEAR(r.width, 0.75f, 1e-6);
  EXPECT_NEAR(r.height, 1.0f, 1e-6);
  EXPECT_NEAR(r.rotation, 0.0f, 1e-6);

  struct Case {
    const char* where;
    Point2f scale_point;
    float rotation;
  };
  // Rotation turns clockwise on screen from straight up toward the scale point; straight down is
  // π, reported as -π.
  for (const Case& c : {Case{"above", {0.5f, 0.2f}, 0.0f}, Case{"right", {0.8f, 0.6f}, kPi / 2},
                        Case{"left", {0.2f, 0.6f}, -kPi / 2}, Case{"below", {0.5f, 0.9f}, -kPi}}) {
    SCOPED_TRACE(c.where);
    EXPECT_NEAR(pose_roi({0.5f, 0.6f}, c.scale_point, 640, 480).rotation, c.rotation, 1e-5);
  }
  // normalize_radians wraps into [-π, π): π maps to -π, 3π/2 to -π/2, -3 already lies inside, and
  // whole turns such as 4π are removed.
  EXPECT_NEAR(normalize_radians(kPi), -kPi, 1e-6);
  EXPECT_NEAR(normalize_radians(3 * kPi / 2), -kPi / 2, 1e-6);
  EXPECT_NEAR(normalize_radians(-3.0f), -3.0f, 1e-6);
  EXPECT_NEAR(normalize_radians(4 * kPi + 0.5f), 0.5f, 1e-5);
}

TEST(PoseRoi, DegenerateRegionsAreUnusable) {
  // A scale point on the centre gives a zero-size region, and a NaN centre carries into the
  // region; both are refused.
  EXPECT_TRUE(is_usable_roi(pose_roi({0.5f, 0.6f}, {0.5f, 0.2f}, 640, 480)));
  EXPECT_FALSE(is_usable_roi(pose_roi({0.5f, 0.5f}, {0.5f, 0.5f}, 640, 480)));
  const float nan = std::nanf("");
  EXPECT_FALSE(is_usable_roi(pose_roi({nan, 0.5f}, {0.5f, 0.2f}, 640, 480)));
  // Fields are x_center, y_center, width, height, rotation; a zero height, a negative width and an
  // infinite height are each refused.
  EXPECT_FALSE(is_usable_roi({0.5f, 0.5f, 0.2f, 0.0f, 0.0f}));
  EXPECT_FALSE(is_usable_roi({0.5f, 0.5f, -0.2f, 0.2f, 0.0f}));
  EXPECT_FALSE(is_usable_roi({0.5f, 0.5f, 0.2f, INFINITY, 0.0f}));
}

// A blob drawn at a known pixel, cropped with the ROI warp and found again in the
// crop, must project back onto itself: checks the warp and the projection together.
TEST(CropProjection, RoundTripsAPointAtAnyRotation) {
  const int w = 640, h = 480;
  const cv::Point2f spot(400.0f, 180.0f);
  cv::Mat grey(h, w, CV_32F, cv::Scalar(0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float d2 = (x - spot.x) * (x - spot.x) + (y - spot.y) * (y - spot.y);
      // Gaussian blob with a 3-pixel spread and peak 250, so its brightness centroid sits on the
      // spot.
      grey.at<float>(y, x) = 250.0f * std::exp(-d2 / (2 * 3.0f * 3.0f));
    }
  }
  cv::Mat rgb;
  // Converting in place rounds the floats to bytes before the grey picture is copied into all
  // three RGB channels.
  grey.convertTo(grey, CV_8U);
  cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);

  for (float angle : {0.0f, kPi / 2, -kPi / 2, 0.7f, -2.9f}) {
    SCOPED_TRACE(angle);
    // A 200-pixel square region around (350, 220), not centred on the spot.
    const NormRect roi{350.0f / w, 220.0f / h, 200.0f / w, 200.0f / h, angle};
    std::vector<float> tensor(256 * 256 * 3);
    roi_to_tensor(rgb, to_pixel_roi(roi, w, h), {256, 256}, cv::BORDER_REPLICATE, 0, 1, tensor);
    // The brightness-weighted centroid of channel 0, divided by 256, gives the spot's position as
    // a fraction of the crop.
    double sum = 0, sx = 0, sy = 0;
    for (int j = 0; j < 256; ++j) {
      for (int i = 0; i < 256; ++i) {
        const double v = tensor[(j * 256 + i) * 3];
        sum += v;
        sx += v * i;
        sy += v * j;
      }
    }
    // Guards the division: a crop that missed the blob would sum to about zero.
    ASSERT_GT(sum, 1.0);
    const std::vector<NormalizedLandmark> back =
        project_landmarks({{static_cast<float>(sx / sum / 256), static_cast<float>(sy / sum / 256), 0.1f, 0.3f, 0.4f}},
                          roi);
    EXPECT_NEAR(back[0].x * w, spot.x, 0.25);
    EXPECT_NEAR(back[0].y * h, spot.y, 0.25);
    // z is scaled by the region's normalised width, 0.1 × 200 / 640 = 0.03125, while visibility
    // and presence pass through unchanged.
    EXPECT_NEAR(back[0].z, 0.1f * 200.0f / w, 1e-6);
    EXPECT_FLOAT_EQ(back[0].visibility, 0.3f);
    EXPECT_FLOAT_EQ(back[0].presence, 0.4f);
  }
}

TEST(LandmarkCrop, ReplicatesEdgePixelsOutsideThePicture) {
  cv::Mat rgb(100, 100, CV_8UC3, cv::Scalar(0, 0, 0));
  rgb.col(99).setTo(cv::Scalar(255, 255, 255));
  // A region hanging off the right edge: everything past it repeats the white edge.
  const PixelRoi roi{99.0f, 50.0f, 100.0f, 100.0f, 0.0f};
  std::vector<float> tensor(256 * 256 * 3);
  roi_to_tensor(rgb, roi, {256, 256}, cv::BORDER_REPLICATE, 0, 1, tensor);
  // Output column 250 samples about x = 49 + 250 × 100 / 256 ≈ 146.7, past the edge, so it repeats
  // white column 99; column 10 samples about x = 52.9, which is black.
  EXPECT_FLOAT_EQ(tensor[(128 * 256 + 250) * 3], 1.0f);
  EXPECT_FLOAT_EQ(tensor[(128 * 256 + 10) * 3], 0.0f);
}

TEST(LandmarkDecoder, ScalesToTheCropAndAppliesSigmoids) {
  // Five values per landmark: x, y and z in pixels of a 256-pixel crop, then visibility and
  // presence logits.
  std::vector<float> raw{128.0f, 64.0f, -25.6f, 0.0f, 100.0f, 256.0f, 0.0f, 0.0f, -100.0f, 0.0f};
  const std::vector<NormalizedLandmark> lm = decode_landmarks(raw, 2);
  ASSERT_EQ(lm.size(), 2u);
  // Worked: 128 / 256 = 0.5, 64 / 256 = 0.25, -25.6 / 256 = -0.1, sigmoid(0) = 0.5, sigmoid(100) ≈
  // 1; landmark 1 has x 256 / 256 = 1 and sigmoid(-100) ≈ 0.
  EXPECT_FLOAT_EQ(lm[0].x, 0.5f);
  EXPECT_FLOAT_EQ(lm[0].y, 0.25f);
  EXPECT_FLOAT_EQ(lm[0].z, -0.1f);
  EXPECT_FLOAT_EQ(lm[0].visibility, 0.5f);
  EXPECT_NEAR(lm[0].presence, 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(lm[1].x, 1.0f);
  EXPECT_NEAR(lm[1].visibility, 0.0f, 1e-6);
  // Three landmarks need 15 values but only 10 are given.
  EXPECT_THROW(decode_landmarks(raw, 3), LandmarkerError);
}

TEST(HeatmapRefiner, MovesConfidentLandmarksToTheWeightedPeak) {
  constexpr int size = 64, channels = 3;
  // Every cell starts at logit -20, a confidence near 2e-9, so the background barely weighs in.
  std::vector<float> heat(size * size * channels, -20.0f);
  // Layout is row-major rows × columns × channels, channel k belonging to landmark k.
  auto cell = [&](int row, int col, int k) -> float& { return heat[(row * size + col) * channels + k]; };
  // Channel 0: two equally confident cells at columns 20 and 22 of row 30.
  cell(30, 20, 0) = 20.0f;
  cell(30, 22, 0) = 20.0f;
  // Channel 1: the peak is only 0.3 sure, below the 0.5 needed.
  cell(10, 10, 1) = std::log(0.3f / 0.7f);
  std::vector<NormalizedLandmark> lm{{21.3f / size, 30.9f / size, 0.5f, 0.6f, 0.7f},
                                     {10.5f / size, 10.5f / size, 0, 0, 0},
                                     {1.2f, 0.5f, 0, 0, 0}};  // off the heatmap: kept
  const std::vector<NormalizedLandmark> before = lm;
  refine_from_heatmap(lm, heat, size, size);

  // Landmark 0 starts in cell (30, 21), whose 7-wide window spans columns 18 to 24 and takes in
  // both peaks; their equal weights give column (20 + 22) / 2 = 21, row 30, read as a cell index.
  EXPECT_NEAR(lm[0].x * size, 21.0f, 1e-3);
  EXPECT_NEAR(lm[0].y * size, 30.0f, 1e-3);
  EXPECT_FLOAT_EQ(lm[0].z, 0.5f);
  EXPECT_FLOAT_EQ(lm[0].visibility, 0.6f);
  EXPECT_FLOAT_EQ(lm[1].x, before[1].x);
  EXPECT_FLOAT_EQ(lm[2].x, before[2].x);

  // The window is 7 wide: a peak 4 cells away is out of reach.
  std::vector<NormalizedLandmark> far{{25.5f / size, 30.5f / size, 0, 0, 0}, {}, {}};
  std::vector<float> one_peak(heat.size(), -20.0f);
  one_peak[(30 * size + 20) * channels] = 20.0f;
  // Landmark at column 25.5 sits in cell 25, whose window spans columns 22 to 28 and misses the
  // peak at column 20.
  refine_from_heatmap(far, one_peak, size, size);
  EXPECT_FLOAT_EQ(far[0].x, 25.5f / size);

  // A heatmap span shorter than size × size × channels is refused.
  EXPECT_THROW(refine_from_heatmap(lm, std::span<const float>(heat).first(10), size, size), LandmarkerError);
}
