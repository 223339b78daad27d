// The tracker on the real landmarker and a real picture of a standing man
// catching a ball (640 x 480).
#include <cmath>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "pose.h"

namespace {

// Body parts from the reference landmarks of this picture, worked out as the
// tracker does; the second engine agrees to a few pixels on visible points.
const std::map<std::string, BodyPartMetric> REFERENCE = {
    {"left_hand", {{147, 157}, 30}}, {"right_hand", {{138, 157}, 29}}, {"left_foot", {{131, 447}, 35}},
    {"right_foot", {{65, 450}, 31}}, {"left_knee", {{118, 366}, 40}},  {"right_knee", {{68, 366}, 40}},
};
constexpr double TOLERANCE_PX = 12;

class PoseRealLandmarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bundle = std::filesystem::path(WOBBLIX_BUILD_DIR) / "assets" / "pose_landmarker_lite.task";
    if (!std::filesystem::exists(bundle)) GTEST_SKIP() << "no model bundle at " << bundle << " (fetch it first)";
    // A bundle that is there but does not load is a fault, not a reason to skip.
    try {
      pose = std::make_unique<Pose>();
    } catch (const std::exception& e) {
      FAIL() << "the model bundle at " << bundle << " does not load: " << e.what();
    }
    const auto picture = std::string(WOBBLIX_TEST_DATA_DIR) + "/pose/images/opencv_basketball1.png";
    bgr = cv::imread(picture, cv::IMREAD_COLOR);
    ASSERT_FALSE(bgr.empty()) << "cannot read " << picture;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
  }
  std::unique_ptr<Pose> pose;
  cv::Mat bgr, rgb;
};

TEST_F(PoseRealLandmarkerTest, BodyPartsLandOnTheMan) {
  // Two frames: the second one runs on the tracked region, not a fresh detection.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    ASSERT_TRUE(pose->update(rgb, bgr.cols, bgr.rows));
    ASSERT_TRUE(pose->body_part_metrics.has_value());
    ASSERT_EQ(pose->body_part_metrics->size(), REFERENCE.size());
    for (const auto& [name, m] : *pose->body_part_metrics) {
      const auto& want = REFERENCE.at(name);
      const double off = std::hypot(m.center.first - want.center.first, m.center.second - want.center.second);
      EXPECT_LT(off, TOLERANCE_PX) << name << " at (" << m.center.first << ", " << m.center.second << ")";
      EXPECT_NEAR(m.radius, want.radius, TOLERANCE_PX) << name;
    }
  }
  // The hands hold the ball at chest height, in front of the body.
  for (const char* hand : {"left_hand", "right_hand"}) {
    for (const auto& [name, m] : *pose->body_part_metrics) {
      if (name != hand) continue;
      EXPECT_TRUE(cv::Rect(115, 130, 55, 50).contains({m.center.first, m.center.second})) << name;
    }
  }
  EXPECT_EQ(pose->landmarks.size(), 33u);
}

TEST_F(PoseRealLandmarkerTest, SkeletonIsDrawnOnTheMan) {
  ASSERT_TRUE(pose->update(rgb, bgr.cols, bgr.rows));
  cv::Mat drawn = bgr.clone();
  pose->draw_landmarks(drawn);

  // The picture is grey, so red pixels are the landmark dots, and they lie on the man.
  cv::Mat red;
  cv::inRange(drawn, cv::Scalar(0, 0, 250), cv::Scalar(0, 0, 255), red);
  const cv::Rect bounds = cv::boundingRect(red);
  EXPECT_GT(cv::countNonZero(red), 200);
  EXPECT_TRUE(cv::Rect(40, 90, 130, 390).contains(bounds.tl())) << bounds;
  EXPECT_TRUE(cv::Rect(40, 90, 130, 391).contains(bounds.br() - cv::Point(1, 1))) << bounds;
}

}  // namespace
