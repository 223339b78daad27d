// The landmarker's call rules and video-mode tracking, driven through stand-in stages.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include "landmarker/pipeline_landmarker.h"
#include "tiny_model_fixture.h"
#include "zip_fixture.h"

using namespace landmarker;

namespace {

// Scripted PoseStages: the detector returns a fixed region, and the landmark stage follows
// found_script one entry per call, recording every region it was handed.
class ScriptedStages : public PoseStages {
 public:
  std::optional<NormRect> detect(const cv::Mat&) override {
    ++detect_calls;
    return detection;
  }
  std::optional<TrackedPose> landmarks(const cv::Mat&, const NormRect& roi) override {
    ++landmark_calls;
    rois.push_back(roi);
    // An empty script means every landmark call finds a pose; otherwise the front entry decides
    // and is consumed.
    const bool found = found_script.empty() ? true : found_script.front();
    if (!found_script.empty()) found_script.pop_front();
    if (!found) return std::nullopt;
    TrackedPose pose;
    // 33 landmarks with visibility and presence 0.9, a full pose result.
    pose.landmarks.assign(33, NormalizedLandmark{0.5f, 0.5f, 0.0f, 0.9f, 0.9f});
    pose.next_roi = next_roi;
    return pose;
  }

  // Widths differ on purpose: 0.4 marks a region from the detector, 0.5 with rotation 0.1 one
  // carried over from the previous frame's next_roi.
  std::optional<NormRect> detection = NormRect{0.5f, 0.5f, 0.4f, 0.6f, 0.0f};
  NormRect next_roi{0.45f, 0.5f, 0.5f, 0.7f, 0.1f};
  std::deque<bool> found_script;
  int detect_calls = 0, landmark_calls = 0;
  std::vector<NormRect> rois;
};

struct Harness {
  explicit Harness(RunningMode mode) {
    auto owned = std::make_unique<ScriptedStages>();
    // The raw pointer is taken before ownership moves to the landmarker and stays valid only while
    // the landmarker lives.
    stages = owned.get();
    landmarker = std::make_unique<PipelineLandmarker>(std::move(owned), mode);
  }
  ScriptedStages* stages = nullptr;
  std::unique_ptr<PipelineLandmarker> landmarker;
  // A valid 160 × 120 three-channel 8-bit picture.
  cv::Mat frame = cv::Mat(120, 160, CV_8UC3, cv::Scalar(10, 20, 30));
};

}  // namespace

TEST(VideoTracking, DetectorRunsOnlyWhileNothingIsTracked) {
  Harness h(RunningMode::VIDEO);
  for (int i = 0; i < 4; ++i) {
    // Stamps 0, 33, 66 and 99 increase strictly, as video mode requires.
    EXPECT_EQ(h.landmarker->detect_for_video(h.frame, i * 33).pose_landmarks.size(), 1u);
  }
  // Only frame 0 runs the detector; frames 1 to 3 reuse the tracked region.
  EXPECT_EQ(h.stages->detect_calls, 1);
  EXPECT_EQ(h.stages->landmark_calls, 4);
  // Later frames look where the previous frame said the pose would be.
  EXPECT_FLOAT_EQ(h.stages->rois[0].width, 0.4f);
  EXPECT_FLOAT_EQ(h.stages->rois[1].width, 0.5f);
  EXPECT_FLOAT_EQ(h.stages->rois[3].rotation, 0.1f);
}

TEST(VideoTracking, LostFrameGivesNoPoseAndTheNextFrameDetectsAgain) {
  Harness h(RunningMode::VIDEO);
  // Frame 2's landmark call finds nothing, which ends tracking.
  h.stages->found_script = {true, true, false, true, true};
  std::vector<std::size_t> poses;
  for (int i = 0; i < 5; ++i) poses.push_back(h.landmarker->detect_for_video(h.frame, 100 + i * 40).pose_landmarks.size());
  EXPECT_EQ(poses, (std::vector<std::size_t>{1, 1, 0, 1, 1}));
  // Frame 0 detects, frames 1-2 track (2 is lost), frame 3 detects, frame 4 tracks.
  EXPECT_EQ(h.stages->detect_calls, 2);
  EXPECT_EQ(h.stages->landmark_calls, 5);
  // Frame 3's region came from the detector again, not from the lost frame.
  EXPECT_FLOAT_EQ(h.stages->rois[3].width, 0.4f);
}

TEST(VideoTracking, NoDetectionMeansNoPoseAndAnotherTryNextFrame) {
  Harness h(RunningMode::VIDEO);
  h.stages->detection.reset();
  // Without a region the landmark stage is never called, and each frame retries detection.
  EXPECT_TRUE(h.landmarker->detect_for_video(h.frame, 0).pose_landmarks.empty());
  EXPECT_TRUE(h.landmarker->detect_for_video(h.frame, 1).pose_landmarks.empty());
  EXPECT_EQ(h.stages->detect_calls, 2);
  EXPECT_EQ(h.stages->landmark_calls, 0);
}

TEST(VideoTracking, DegenerateNextRegionIsDroppedNotFollowed) {
  // Zero size, a NaN centre and a NaN rotation each make the next region unusable.
  for (const NormRect& bad : {NormRect{0.5f, 0.5f, 0.0f, 0.0f, 0.0f}, NormRect{NAN, 0.5f, 0.3f, 0.3f, 0.0f},
                              NormRect{0.5f, 0.5f, 0.3f, 0.3f, NAN}}) {
    Harness h(RunningMode::VIDEO);
    h.stages->next_roi = bad;
    // The current frame still reports its pose; only the follow-up region is dropped, so the frame
    // at 40 detects again.
    EXPECT_EQ(h.landmarker->detect_for_video(h.frame, 0).pose_landmarks.size(), 1u);
    EXPECT_EQ(h.landmarker->detect_for_video(h.frame, 40).pose_landmarks.size(), 1u);
    EXPECT_EQ(h.stages->detect_calls, 2);
    // Every region the landmark stage saw came from the detector.
    for (const NormRect& r : h.stages->rois) {
      EXPECT_FLOAT_EQ(r.width, 0.4f);
    }
  }
}

TEST(VideoTracking, StampsMustStrictlyIncrease) {
  Harness h(RunningMode::VIDEO);
  h.landmarker->detect_for_video(h.frame, 1000);
  // An equal stamp is refused just like earlier ones, and a negative one is checked the same way.
  for (std::int64_t stale : {1000, 999, -5}) {
    try {
      h.landmarker->detect_for_video(h.frame, stale);
      ADD_FAILURE() << "stamp " << stale << " accepted";
    } catch (const LandmarkerError& e) {
      EXPECT_NE(std::string(e.what()).find("monotonically increasing"), std::string::npos) << e.what();
    }
  }
  // A refused stamp changes nothing: the next later one works.
  EXPECT_NO_THROW(h.landmarker->detect_for_video(h.frame, 1001));
}

TEST(VideoTracking, StampsBeyondTheTrackersRangeAreRefused) {
  const std::int64_t max = PipelineLandmarker::kMaxTimestampMs;
  Harness h(RunningMode::VIDEO);
  // Values one past either end of ±kMaxTimestampMs are refused, as are the int64 extremes.
  for (std::int64_t wild : {INT64_MIN, -max - 1, max + 1, INT64_MAX}) {
    try {
      h.landmarker->detect_for_video(h.frame, wild);
      ADD_FAILURE() << "stamp " << wild << " accepted";
    } catch (const LandmarkerError& e) {
      EXPECT_NE(std::string(e.what()).find("lies outside"), std::string::npos) << e.what();
    }
  }
  // Both ends of the range, one after the other, are tracked and smoothed.
  EXPECT_EQ(h.landmarker->detect_for_video(h.frame, -max).pose_landmarks.size(), 1u);
  EXPECT_EQ(h.landmarker->detect_for_video(h.frame, max).pose_landmarks.size(), 1u);
}

TEST(ImageMode, DetectsEveryPictureWithoutTrackingOrSmoothing) {
  Harness h(RunningMode::IMAGE);
  // The second picture finds nothing, yet the third still gets a pose, since each image-mode call
  // starts from the detector.
  h.stages->found_script = {true, false, true};
  EXPECT_EQ(h.landmarker->detect(h.frame).pose_landmarks.size(), 1u);
  EXPECT_TRUE(h.landmarker->detect(h.frame).pose_landmarks.empty());
  const PoseLandmarkerResult r = h.landmarker->detect(h.frame);
  ASSERT_EQ(r.pose_landmarks.size(), 1u);
  EXPECT_EQ(r.pose_landmarks[0].size(), 33u);
  // Visibility 0.9 comes back exactly as the landmark stage gave it.
  EXPECT_FLOAT_EQ(r.pose_landmarks[0][0].visibility, 0.9f);
  EXPECT_EQ(h.stages->detect_calls, 3);
}

TEST(LandmarkerCalls, BadPicturesWrongModeAndClosedAreErrors) {
  Harness video(RunningMode::VIDEO);
  Harness image(RunningMode::IMAGE);
  // An empty picture, four channels, one channel and float samples: each refused as input.
  const cv::Mat bad[] = {cv::Mat(), cv::Mat(10, 10, CV_8UC4), cv::Mat(10, 10, CV_8UC1), cv::Mat(10, 10, CV_32FC3)};
  for (const cv::Mat& m : bad) {
    EXPECT_THROW(video.landmarker->detect_for_video(m, 5), LandmarkerError);
    EXPECT_THROW(image.landmarker->detect(m), LandmarkerError);
  }
  // Pictures are refused before any stage runs.
  EXPECT_EQ(video.stages->detect_calls + image.stages->detect_calls, 0);
  // A refused picture does not use up its stamp.
  EXPECT_NO_THROW(video.landmarker->detect_for_video(video.frame, 5));

  // Each mode accepts only its own call: detect in video mode and detect_for_video in image mode
  // are errors.
  EXPECT_THROW(video.landmarker->detect(video.frame), LandmarkerError);
  EXPECT_THROW(image.landmarker->detect_for_video(image.frame, 0), LandmarkerError);

  video.landmarker->close();
  // close may be called twice; any detection after it fails.
  EXPECT_NO_THROW(video.landmarker->close());
  EXPECT_THROW(video.landmarker->detect_for_video(video.frame, 10), LandmarkerError);
}

TEST(LandmarkerCalls, CreationFailsCleanlyWithoutAModel) {
  PoseLandmarkerOptions options;
  options.model_asset_path = "no/such/bundle.task";
  options.running_mode = RunningMode::VIDEO;
  try {
    PoseLandmarker::create_from_options(options);
    ADD_FAILURE() << "created without a model";
  } catch (const LandmarkerError& e) {
    // The trace starts where the file was refused, not where the message was prefixed.
    const auto& calls = e.stack();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.find("read_bundle_member") != std::string::npos; }));
  }
}

TEST(LandmarkerCalls, LoadErrorsNameTheBundleOnce) {
  // The bundle reader's and the model reader's messages start with the path, the
  // latter joined to the member's name, and so do the stages' checks of a model.
  const auto dir = std::filesystem::temp_directory_path() / ("wobblix_create_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Writes a zip holding only pose_detector.tflite with the given bytes and returns its path.
  const auto write_bundle = [&](const std::string& name, std::vector<std::uint8_t> detector) {
    const std::string path = (dir / name).string();
    const auto bytes = zip_fixture::archive({{.name = "pose_detector.tflite", .data = std::move(detector)}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  const std::string short_model = write_bundle("short_model.task", {1, 2, 3});
  // A model with the detector's output names but not its input size.
  tiny_model::Model small;
  // Three 1×2×2×1 tensors: input "in" and two outputs named like the detector's, each filled from
  // the input by a logistic op.
  small.tensors = {tiny_model::tensor({1, 2, 2, 1}, 0, "in"), tiny_model::tensor({1, 2, 2, 1}, 0, "Identity"),
                   tiny_model::tensor({1, 2, 2, 1}, 0, "Identity_1")};
  small.ops = {{14, {0}, {1}, {}}, {14, {0}, {2}, {}}};  // logistic
  small.inputs = {0};
  small.outputs = {1, 2};
  const std::string wrong_input = write_bundle("wrong_input.task", tiny_model::build(small));
  // Each reason begins with the bundle path, joined to the member name for errors inside the
  // model, and the full message carries the create_from_options prefix exactly once.
  const std::pair<std::string, std::string> cases[] = {
      {"no/such/bundle.task", "no/such/bundle.task: cannot open the model bundle: No such file or directory"},
      {short_model, short_model + ":pose_detector.tflite: too short to be a model file (3 bytes)"},
      {wrong_input,
       wrong_input + ":pose_detector.tflite: PoseDetector: input has shape [1,2,2,1], expected [1,224,224,3]"},
  };
  for (const auto& [path, reason] : cases) {
    PoseLandmarkerOptions options;
    options.model_asset_path = path;
    try {
      PoseLandmarker::create_from_options(options);
      ADD_FAILURE() << "created from " << path;
    } catch (const LandmarkerError& e) {
      EXPECT_EQ(std::string(e.what()), "PoseLandmarker::create_from_options: " + reason);
    }
  }
  // Failures above only record themselves, so this cleanup always runs.
  std::filesystem::remove_all(dir);
}

TEST(LandmarkerCalls, ThresholdsOutsideZeroToOneAreRefusedBeforeLoading) {
  using Field = float PoseLandmarkerOptions::*;
  const std::pair<Field, const char*> fields[] = {
      {&PoseLandmarkerOptions::min_pose_detection_confidence, "min_pose_detection_confidence"},
      {&PoseLandmarkerOptions::min_pose_presence_confidence, "min_pose_presence_confidence"},
      {&PoseLandmarkerOptions::min_tracking_confidence, "min_tracking_confidence"},
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [field, name] : fields) {
    // NaN, both infinities and values just outside 0 and 1.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.01f, 1.01f}) {
      SCOPED_TRACE(std::string(name) + " = " + std::to_string(bad));
      PoseLandmarkerOptions options;
      // The path does not exist, so getting the threshold message shows the range check runs
      // before the bundle is opened.
      options.model_asset_path = "no/such/bundle.task";
      options.*field = bad;
      try {
        PoseLandmarker::create_from_options(options);
        ADD_FAILURE() << "accepted";
      } catch (const LandmarkerError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string(name) + " must lie in [0, 1]"), std::string::npos)
            << e.what();
      }
    }
  }
}
