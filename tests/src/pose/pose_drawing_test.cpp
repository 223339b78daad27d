#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "fake_landmarker.h"
#include "pose.h"

namespace {

const cv::Scalar GREY(224, 224, 224);
const cv::Scalar RED(0, 0, 255);

class PoseDrawingTest : public ::testing::Test {
 protected:
  // All 33 landmarks hidden (visibility 0) until shown.
  PoseDrawingTest() { pose.landmarks = std::vector<landmarker::NormalizedLandmark>(33, {0.5f, 0.5f, 0.f, 0.f, 1.f}); }
  void show(int i, float x, float y, float visibility = 1.f) {
    pose.landmarks[static_cast<std::size_t>(i)] = {x, y, 0.f, visibility, 1.f};
  }
  cv::Mat blank() const { return cv::Mat(80, 100, CV_8UC3, cv::Scalar::all(0)); }
  static void expect_same(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    EXPECT_EQ(cv::countNonZero(diff.reshape(1)), 0);
  }
  // What one landmark at `p` looks like: grey ring, then red dot.
  static void mark(cv::Mat& m, cv::Point p) {
    cv::circle(m, p, 3, GREY, 2);
    cv::circle(m, p, 2, RED, 2);
  }
  Pose pose{nullptr};
};

TEST_F(PoseDrawingTest, NothingBeforeAnyPose) {
  pose.landmarks.clear();
  cv::Mat image = blank();
  pose.draw_landmarks(image);
  expect_same(image, blank());
}

TEST_F(PoseDrawingTest, LandmarkPlacedByFloorAndClampedToTheLastColumnAndRow) {
  struct Case {
    float x, y;
    bool drawn;
    cv::Point pixel;
  };
  const Case cases[] = {
      {0.555f, 0.5f, true, {55, 40}},      // floor(55.5)
      {1.0f, 0.25f, true, {99, 20}},       // x = 1 falls in the last column
      {0.5f, 1.0f, true, {50, 79}},        // y = 1 in the last row
      {0.0f, 0.0f, true, {0, 0}},
      {-0.0001f, 0.5f, false, {}},
      {0.5f, -0.0001f, false, {}},
      {1.0000001f, 0.5f, false, {}},       // the next float above 1 is outside
  };
  for (const auto& c : cases) {
    show(0, c.x, c.y);
    cv::Mat image = blank();
    pose.draw_landmarks(image);
    cv::Mat expected = blank();
    if (c.drawn) mark(expected, c.pixel);
    SCOPED_TRACE(::testing::Message() << "x " << c.x << ", y " << c.y);
    expect_same(image, expected);
  }
}

TEST_F(PoseDrawingTest, VisibilityDecidesLandmarksAndTheirConnections) {
  // 11-12 and 11-13 are connections; 12 is just below the threshold.
  show(11, 0.2f, 0.5f, 0.5f);
  show(12, 0.8f, 0.5f, 0.49f);
  show(13, 0.2f, 0.875f, 0.5f);
  cv::Mat image = blank();
  pose.draw_landmarks(image);

  cv::Mat expected = blank();
  cv::line(expected, {20, 40}, {20, 70}, GREY, 2);
  mark(expected, {20, 40});
  mark(expected, {20, 70});
  expect_same(image, expected);
}

TEST_F(PoseDrawingTest, WholeSkeletonHasLinesUnderDots) {
  // Shoulders and hips: four of the connections join them.
  show(11, 0.3f, 0.25f);
  show(12, 0.705f, 0.25f);
  show(23, 0.3f, 0.75f);
  show(24, 0.705f, 0.75f);
  cv::Mat image = blank();
  pose.draw_landmarks(image);

  cv::Mat expected = blank();
  cv::line(expected, {30, 20}, {70, 20}, GREY, 2);
  cv::line(expected, {30, 20}, {30, 60}, GREY, 2);
  cv::line(expected, {70, 20}, {70, 60}, GREY, 2);
  cv::line(expected, {30, 60}, {70, 60}, GREY, 2);
  for (cv::Point p : {cv::Point{30, 20}, cv::Point{70, 20}, cv::Point{30, 60}, cv::Point{70, 60}}) mark(expected, p);
  expect_same(image, expected);
  // The joints show red, the middle of a bone grey.
  EXPECT_EQ(image.at<cv::Vec3b>(20, 32), cv::Vec3b(0, 0, 255));
  EXPECT_EQ(image.at<cv::Vec3b>(20, 50), cv::Vec3b(224, 224, 224));
}

}  // namespace
