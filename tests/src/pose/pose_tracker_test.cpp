/*
 * Tests the tracking path of Pose with a scripted landmarker. Each update takes a stamp from the
 * wall clock, passes the frame to detect_for_video, keeps only the first pose found, turns its
 * landmarks into six body-part circles in pixels, and sets each part's velocity to its shift since
 * the last pose found. compute_body_part_metrics is also checked on its own. The fixture keeps a
 * raw pointer to the fake after Pose takes ownership, so tests can queue results and read the
 * shared log.
 */
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "fake_landmarker.h"
#include "pose.h"
#include "utils.h"

namespace {

using landmarker::NormalizedLandmark;

const std::vector<std::string> PART_ORDER = {"left_hand", "right_hand", "left_foot",
                                             "right_foot", "left_knee", "right_knee"};

// Body parts come as an ordered list of name and value pairs, so lookup is a linear search. A
// missing name fails the test but returns a default so the test runs on.
BodyPartMetric metric(const BodyPartMetrics& metrics, const std::string& name) {
  for (const auto& [n, m] : metrics) {
    if (n == name) return m;
  }
  ADD_FAILURE() << "no body part " << name;
  return {};
}

std::pair<int, int> velocity(const BodyPartVelocities& velocities, const std::string& name) {
  for (const auto& [n, v] : velocities) {
    if (n == name) return v;
  }
  ADD_FAILURE() << "no velocity for " << name;
  return {};
}

void place(std::vector<NormalizedLandmark>& lm, int index, float x, float y) {
  lm[static_cast<std::size_t>(index)].x = x;
  lm[static_cast<std::size_t>(index)].y = y;
}

class PoseTrackerTest : public ::testing::Test {
 protected:
  PoseTrackerTest() {
    auto fake = std::make_unique<FakeLandmarker>(log);
    landmarker = fake.get();
    pose = std::make_unique<Pose>(std::move(fake));
  }
  cv::Mat frame{720, 1280, CV_8UC3, cv::Scalar::all(0)};
  std::shared_ptr<FakeLandmarkerLog> log = std::make_shared<FakeLandmarkerLog>();
  FakeLandmarker* landmarker = nullptr;
  std::unique_ptr<Pose> pose;
};

TEST(PoseMetricsTest, WorkedExample) {
  auto lm = uniform_pose(0.5f, 0.5f);
  place(lm, 15, 0.5f, 0.4f);
  place(lm, 17, 0.52f, 0.42f);
  place(lm, 19, 0.51f, 0.44f);
  // Landmarks are single precision and 0.9f, 0.95f lie a hair below 0.9 and
  // 0.95 (647.99... and 665.99... once scaled), so the foot's y values take the
  // next float up.
  place(lm, 27, 0.25f, 0.90000004f);
  place(lm, 31, 0.30f, 0.95000005f);
  place(lm, 25, 0.1f, 0.2f);

  // At 1280 x 720 the hand is the mean of landmarks 15, 17 and 19 in pixels, (652.8, 302.4), cut
  // to (652, 302). The foot is the mean of 27 and 31, ((320 + 384) / 2, (648 + 684) / 2) = (352,
  // 666). The knee is landmark 25 alone, (128, 144).
  const auto metrics = Pose::compute_body_part_metrics(lm, 1280, 720);
  ASSERT_EQ(metrics.size(), PART_ORDER.size());
  for (std::size_t i = 0; i < PART_ORDER.size(); ++i) EXPECT_EQ(metrics[i].first, PART_ORDER[i]);

  EXPECT_EQ(metric(metrics, "left_hand"), (BodyPartMetric{{652, 302}, 38}));
  EXPECT_EQ(metric(metrics, "left_foot"), (BodyPartMetric{{352, 666}, 56}));
  EXPECT_EQ(metric(metrics, "left_knee"), (BodyPartMetric{{128, 144}, 40}));
  // Every landmark of the right side on one pixel: the smallest circle.
  EXPECT_EQ(metric(metrics, "right_hand"), (BodyPartMetric{{640, 360}, 20}));
  EXPECT_EQ(metric(metrics, "right_knee").radius, 40);
}

TEST(PoseMetricsTest, SmallestRadiiOfFeet) {
  // At 1000 x 1000 the anchor 0.1005 lands on pixel 100; the toe moves the centre.
  struct Case {
    float toe_x, toe_y;
    int radius;
  };
  // Toe and anchor on one pixel give the smallest radius, 20. A toe at 0.1025, pixel 102, gives 21
  // whether it moves in x only or in both.
  for (const Case& c : {Case{0.1005f, 0.1005f, 20}, Case{0.1025f, 0.1005f, 21}, Case{0.1025f, 0.1025f, 21}}) {
    auto lm = uniform_pose(0.1005f, 0.1005f);
    place(lm, 31, c.toe_x, c.toe_y);
    EXPECT_EQ(metric(Pose::compute_body_part_metrics(lm, 1000, 1000), "left_foot").radius, c.radius)
        << "toe " << c.toe_x << ", " << c.toe_y;
  }
}

TEST(PoseMetricsTest, OffScreenCentresCutTowardZeroAndKept) {
  auto lm = uniform_pose(1.5f, 2.0f);
  place(lm, 25, -0.001f, -0.001f);
  for (int i : {15, 17, 19}) place(lm, i, -0.01f, 0.5f);

  const auto metrics = Pose::compute_body_part_metrics(lm, 1280, 720);
  ASSERT_EQ(metrics.size(), 6u);
  EXPECT_EQ(metric(metrics, "left_knee").center, (std::pair{-1, 0}));  // -1.28, -0.72
  // x -0.01 scales to -12.8 and is cut to -12, not -13. The right foot at (1.5, 2.0) stays at
  // (1920, 1440), outside the 1280 x 720 picture.
  EXPECT_EQ(metric(metrics, "left_hand"), (BodyPartMetric{{-12, 360}, 20}));
  EXPECT_EQ(metric(metrics, "right_foot").center, (std::pair{1920, 1440}));
}

TEST_F(PoseTrackerTest, FarOffLandmarksKeepRadiiAndVelocitiesInRange) {
  // Finite but absurd landmarks, millions of screen widths away on either side.
  auto right = uniform_pose(1e7f, 0.5f);
  place(right, 17, -1e7f, 0.5f);
  place(right, 19, -1e7f, 0.5f);
  auto left = uniform_pose(-1e7f, 0.5f);
  landmarker->results.push_back(result_of({right}));
  landmarker->results.push_back(result_of({left}));
  ASSERT_TRUE(pose->update(frame, 1280, 720));
  // 1e7 * 1280 = 1.28e10 is past the range of a 32-bit int, yet the hand radius stays at least 20
  // and the knee keeps the sign of its landmark in both frames.
  EXPECT_GE(metric(*pose->body_part_metrics, "left_hand").radius, 20);
  EXPECT_GT(metric(*pose->body_part_metrics, "left_knee").center.first, 0);
  ASSERT_TRUE(pose->update(frame, 1280, 720));
  EXPECT_LT(velocity(pose->body_part_velocities, "left_knee").first, 0);
  EXPECT_LT(metric(*pose->body_part_metrics, "left_knee").center.first, 0);
}

TEST_F(PoseTrackerTest, FirstPoseHasZeroVelocities) {
  landmarker->results.push_back(result_of({uniform_pose(0.5f, 0.5f)}));
  EXPECT_TRUE(pose->update(frame, 1280, 720));
  EXPECT_TRUE(pose->pose_found);
  ASSERT_TRUE(pose->body_part_metrics.has_value());
  // With no earlier pose every part still gets a velocity entry, all zero.
  ASSERT_EQ(pose->body_part_velocities.size(), 6u);
  for (const auto& [name, v] : pose->body_part_velocities) EXPECT_EQ(v, (std::pair{0, 0})) << name;
  EXPECT_EQ(pose->landmarks.size(), 33u);
}

TEST_F(PoseTrackerTest, GapKeepsLastPositionsAndLandmarks) {
  // 0.578125 - 0.5 = 100 / 1280 exactly.
  landmarker->results.push_back(result_of({uniform_pose(0.5f, 0.5f)}));
  for (int i = 0; i < 20; ++i) landmarker->results.push_back(result_of({}));
  landmarker->results.push_back(result_of({uniform_pose(0.578125f, 0.5f)}));

  ASSERT_TRUE(pose->update(frame, 1280, 720));
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(pose->update(frame, 1280, 720));
    EXPECT_FALSE(pose->pose_found);
    EXPECT_FALSE(pose->body_part_metrics.has_value());
    EXPECT_TRUE(pose->body_part_velocities.empty());
  }
  EXPECT_EQ(pose->landmarks.size(), 33u);
  EXPECT_EQ(pose->landmarks[0].x, 0.5f);

  ASSERT_TRUE(pose->update(frame, 1280, 720));
  for (const auto& name : PART_ORDER) EXPECT_EQ(velocity(pose->body_part_velocities, name), (std::pair{100, 0}));
  EXPECT_EQ(metric(*pose->body_part_metrics, "left_knee").center, (std::pair{740, 360}));
}

TEST_F(PoseTrackerTest, VelocitiesFollowConsecutiveFrames) {
  auto a = uniform_pose(0.5f, 0.5f);
  auto b = a;
  place(b, 26, 0.5f, 0.4375f);  // 45 px up
  auto c = b;
  place(c, 26, 0.515625f, 0.4375f);  // 20 px right
  for (auto* p : {&a, &b, &c}) landmarker->results.push_back(result_of({*p}));

  pose->update(frame, 1280, 720);
  pose->update(frame, 1280, 720);
  // 0.4375 * 720 = 315 against 360 gives -45, and left_knee did not move. The next velocity is
  // against b, not a: 0.515625 * 1280 = 660, 20 px from 640.
  EXPECT_EQ(velocity(pose->body_part_velocities, "right_knee"), (std::pair{0, -45}));
  EXPECT_EQ(velocity(pose->body_part_velocities, "left_knee"), (std::pair{0, 0}));
  pose->update(frame, 1280, 720);
  EXPECT_EQ(velocity(pose->body_part_velocities, "right_knee"), (std::pair{20, 0}));
}

TEST_F(PoseTrackerTest, OnlyTheFirstPoseCounts) {
  landmarker->results.push_back(result_of({uniform_pose(0.25f, 0.5f), uniform_pose(0.75f, 0.5f)}));
  ASSERT_TRUE(pose->update(frame, 1280, 720));
  // 0.25 * 1280 = 320, so the pose at 0.75 is ignored.
  EXPECT_EQ(metric(*pose->body_part_metrics, "left_knee").center, (std::pair{320, 360}));
  EXPECT_EQ(pose->landmarks[0].x, 0.25f);
}

TEST_F(PoseTrackerTest, StampsAlwaysRise) {
  // Same millisecond twice, then a clock set back, then real time again.
  std::deque<std::int64_t> clock = {5000, 5000, 4000, 5003, 6000};
  pose->set_wall_clock([&clock] {
    auto t = clock.front();
    clock.pop_front();
    return t;
  });
  for (int i = 0; i < 5; ++i) pose->update(frame, 1280, 720);
  // Each stamp is the clock or one more than the last stamp, whichever is larger: 5000, then 5001
  // for the repeat, 5002 for the step back to 4000, then 5003 and 6000 as read.
  EXPECT_EQ(log->stamps, (std::vector<std::int64_t>{5000, 5001, 5002, 5003, 6000}));
}

TEST_F(PoseTrackerTest, DefaultStampIsWallClockMilliseconds) {
  using namespace std::chrono;
  const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  pose->update(frame, 1280, 720);
  const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  ASSERT_EQ(log->stamps.size(), 1u);
  EXPECT_GE(log->stamps[0], before);
  EXPECT_LE(log->stamps[0], after);
}

TEST_F(PoseTrackerTest, DetectionErrorsReachTheCaller) {
  landmarker->throw_on_detect = true;
  EXPECT_THROW(pose->update(frame, 1280, 720), landmarker::LandmarkerError);
}

TEST_F(PoseTrackerTest, CloseSwallowsErrorsAndRunsOnce) {
  landmarker->throw_on_close = true;
  // close catches the fake's error. Neither the second close nor destroying pose calls the fake
  // again, so the count stays at one.
  EXPECT_NO_THROW(pose->close());
  EXPECT_NO_THROW(pose->close());
  pose.reset();
  EXPECT_EQ(log->close_calls, 1);
}

TEST(PoseWithoutLandmarkerTest, NeverFindsAPose) {
  Pose pose(nullptr);
  cv::Mat frame(72, 128, CV_8UC3, cv::Scalar::all(0));
  EXPECT_FALSE(pose.update(frame, 128, 72));
  EXPECT_FALSE(pose.body_part_metrics.has_value());
  EXPECT_NO_THROW(pose.close());
}

TEST(PoseConstructionTest, MissingModelFails) {
  const auto dir = std::filesystem::temp_directory_path() / "wobblix_pose_no_model";
  std::filesystem::create_directories(dir / "assets");
  // Points asset lookup at an assets folder with no model bundle, and the base directory is set
  // back at the end.
  set_asset_base_dir(dir.string());
  const std::string bundle = get_asset_path("pose_landmarker_lite.task");
  try {
    Pose pose;
    ADD_FAILURE() << "made a Pose without its model";
  } catch (const std::exception& e) {
    // The bundle's path once, from the reader that refused it.
    EXPECT_EQ(std::string(e.what()), "PoseLandmarker::create_from_options: " + bundle +
                                         ": cannot open the model bundle: No such file or directory");
  }
  set_asset_base_dir("");
}

}  // namespace
