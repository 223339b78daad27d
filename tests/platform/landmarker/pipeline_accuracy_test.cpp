// The whole landmarker on real pictures and a real clip, against the reference
// landmarker's recorded answers (tests/data/pose, licences in its README).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "landmarker/bundle_pose_stages.h"
#include "landmarker/pose_landmarker.h"
#include "pose_reference_fixture.h"

using namespace landmarker;
namespace fs = std::filesystem;

namespace {

const fs::path kPoseData = fs::path(WOBBLIX_TEST_DATA_DIR) / "pose";
constexpr const char* kClip = "meca_g1_cyclist";

// Finds the pictures through their JSON records, sorted so the tests walk them in a fixed order
// whatever the directory iteration order is.
std::vector<fs::path> reference_pictures() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kPoseData / "images")) {
    if (e.path().extension() == ".json") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Decodes the clip frame by frame until the capture stops yielding, converting each from BGR, the
// order the capture returns, to RGB. A file that fails to open yields an empty list, which the
// size assertions against the reference then catch.
std::vector<cv::Mat> clip_frames() {
  cv::VideoCapture video((kPoseData / "videos" / (std::string(kClip) + ".avi")).string());
  std::vector<cv::Mat> frames;
  cv::Mat bgr;
  while (video.read(bgr)) {
    cv::Mat rgb;
    // The rgb matrix is declared inside the loop so each stored frame gets its own pixel buffer;
    // one matrix reused across iterations could be overwritten in place, leaving every entry
    // sharing the last frame's pixels.
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    frames.push_back(rgb);
  }
  return frames;
}

class WithBundle : public ::testing::Test {
 protected:
  // With no bundle found, every test of this fixture is skipped, while the data check below, which
  // needs no model, still runs.
  void SetUp() override {
    bundle_ = pose_reference::bundle_path();
    if (bundle_.empty()) {
      GTEST_SKIP() << "no model bundle in the build's assets folder: run scripts/fetch_model.sh <build>/assets";
    }
  }
  // Each call builds a fresh landmarker, so no tracking or smoothing state carries over between
  // tests.
  std::unique_ptr<PoseLandmarker> make(RunningMode mode) const {
    PoseLandmarkerOptions o;
    o.model_asset_path = bundle_;
    o.running_mode = mode;
    return PoseLandmarker::create_from_options(o);
  }
  std::string bundle_;
};

}  // namespace

// Checks the inputs themselves: exactly four pictures, and each picture and clip frame must hash
// to the digest the reference recorded, so a decoder difference fails here rather than showing up
// as landmark drift below.
TEST(ReferenceData, PicturesAndClipDecodeToTheReferencePixels) {
  const std::vector<fs::path> jsons = reference_pictures();
  ASSERT_EQ(jsons.size(), 4u);
  for (const fs::path& json : jsons) {
    const pose_reference::ReferenceImage ref = pose_reference::read_image_json(json.string());
    const cv::Mat rgb = pose_reference::read_rgb((kPoseData / "images" / ref.file).string());
    EXPECT_EQ(rgb.cols, ref.width) << ref.file;
    EXPECT_EQ(rgb.rows, ref.height) << ref.file;
    EXPECT_EQ(pose_reference::rgba_sha256(rgb), ref.rgba_sha256) << ref.file;
  }
  const auto frames = pose_reference::read_video_json((kPoseData / "videos" / (std::string(kClip) + ".video.json")).string());
  const std::vector<cv::Mat> decoded = clip_frames();
  ASSERT_EQ(decoded.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(pose_reference::rgba_sha256(decoded[i]), frames[i].rgba_sha256) << "frame " << i;
  }
}

TEST_F(WithBundle, ImageModeAgreesWithTheReferenceOnEveryPicture) {
  const std::unique_ptr<PoseLandmarker> lm = make(RunningMode::IMAGE);
  for (const fs::path& json : reference_pictures()) {
    const pose_reference::ReferenceImage ref = pose_reference::read_image_json(json.string());
    SCOPED_TRACE(ref.file);
    const PoseLandmarkerResult result = lm->detect(pose_reference::read_rgb((kPoseData / "images" / ref.file).string()));
    // The pose count must match first; a picture where the reference found none ends after this
    // check.
    ASSERT_EQ(static_cast<int>(result.pose_landmarks.size()), ref.num_poses);
    if (ref.num_poses == 0) continue;
    ASSERT_EQ(result.pose_landmarks[0].size(), 33u);
    const pose_reference::Agreement a = pose_reference::compare(ref, result.pose_landmarks[0]);
    std::cout << "[ accuracy ] " << ref.file << ": " << a.compared << " landmarks, median " << a.median * 100
              << " %, p90 " << a.p90 * 100 << " % of the longer side\n";
    // Guards against a pass where nothing was compared and the median and p90 carry no meaning.
    ASSERT_GT(a.compared, 0);
    // Limits are fractions of the picture's longer side: on a 640x480 picture the median may be
    // off by at most 6.4 px and the p90 by 16 px.
    EXPECT_LE(a.median, 0.01);
    EXPECT_LE(a.p90, 0.025);
  }
}

TEST_F(WithBundle, VideoModeFindsThePoseWhereTheReferenceDoesAndAgreesOverTheClip) {
  double fps = 0;
  const auto frames =
      pose_reference::read_video_json((kPoseData / "videos" / (std::string(kClip) + ".video.json")).string(), &fps);
  const std::vector<cv::Mat> decoded = clip_frames();
  ASSERT_EQ(decoded.size(), frames.size());
  const std::unique_ptr<PoseLandmarker> lm = make(RunningMode::VIDEO);
  std::vector<double> all;  // every compared landmark of every frame with a pose
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Frame i is stamped at i × 1000 / fps rounded; at 30 fps frame 1 is 33 ms and frame 2 is 67
    // ms from 66.67.
    EXPECT_EQ(frames[i].timestamp_ms, std::llround(static_cast<double>(i) * 1000.0 / fps));
    // Frames go in order with rising stamps, since video mode crops each frame from the previous
    // one's landmarks.
    const PoseLandmarkerResult r = lm->detect_for_video(decoded[i], frames[i].timestamp_ms);
    std::cout << "[ clip ] frame " << i << ": reference " << frames[i].num_poses << " pose(s), ours "
              << r.pose_landmarks.size();
    // Only frames where both sides found a pose add distances; a frame the reference has a pose on
    // but ours misses fails the count check below instead.
    if (frames[i].num_poses > 0 && !r.pose_landmarks.empty()) {
      const std::vector<double> d = pose_reference::distances(frames[i], r.pose_landmarks[0]);
      all.insert(all.end(), d.begin(), d.end());
      const pose_reference::Agreement a = pose_reference::agreement(d);
      double visibility = 0;
      // Takes the largest absolute visibility gap over the reference's landmarks, indexing ours
      // with the same k.
      for (std::size_t k = 0; k < frames[i].landmarks.size(); ++k) {
        visibility = std::max(visibility, std::abs(static_cast<double>(r.pose_landmarks[0][k].visibility) -
                                                   frames[i].landmarks[k].visibility));
      }
      std::cout << ", median " << a.median * 100 << " %, p90 " << a.p90 * 100 << " %, visibility within "
                << visibility;
      // Visibility blends across the frames without a pose too (frame 12 with frame 1).
      EXPECT_LE(visibility, 0.02);
    }
    std::cout << "\n";
    // Frames where the reference found no pose are not checked, so any pose count passes there.
    if (frames[i].num_poses > 0) {
      EXPECT_EQ(r.pose_landmarks.size(), 1u);
    }
  }
  // Each tracked frame crops where the last one's landmarks point, and on this hard clip
  // the model turns a last-bit difference into drift: the last two frames stay 0.2 to
  // 1 % apart from any engine not bit-identical to the reference. The median over all
  // frames holds.
  const pose_reference::Agreement a = pose_reference::agreement(all);
  std::cout << "[ clip ] all frames with a pose: median " << a.median * 100 << " %, p90 " << a.p90 * 100 << " %\n";
  // A median of 0.1 % of the longer side over all frames, ten times tighter than the per-picture
  // limit.
  EXPECT_LE(a.median, 0.001);
}

// Each region breaks one field: a zero size, a negative size, a NaN coordinate or an infinite last
// field; each must yield an empty result rather than a pose.
TEST_F(WithBundle, DegenerateRegionsGiveNoPoseFromTheRealModel) {
  PoseLandmarkerOptions o;
  o.model_asset_path = bundle_;
  BundlePoseStages stages(o);
  const cv::Mat rgb = pose_reference::read_rgb((kPoseData / "images" / "opencv_basketball1.png").string());
  for (const NormRect& bad : {NormRect{0.5f, 0.5f, 0.0f, 0.0f, 0.0f}, NormRect{0.5f, 0.5f, 0.3f, -0.1f, 0.0f},
                              NormRect{NAN, 0.5f, 0.3f, 0.3f, 0.0f}, NormRect{0.5f, 0.5f, 0.3f, 0.3f, INFINITY}}) {
    EXPECT_FALSE(stages.landmarks(rgb, bad).has_value());
  }
  // A sound region far off the picture is only edge pixels: it must not crash either way.
  EXPECT_NO_THROW(stages.landmarks(rgb, NormRect{40.0f, -30.0f, 0.5f, 0.7f, 1.0f}));
}

TEST_F(WithBundle, TinyAndOddPicturesAreHandled) {
  const std::unique_ptr<PoseLandmarker> lm = make(RunningMode::VIDEO);
  // Each call adds 33 ms first, so stamps strictly rise across the one video-mode landmarker.
  std::int64_t t = 0;
  // Sizes that leave almost nothing to scale or crop: a single pixel, one-pixel-wide and
  // two-pixel-high strips, and 3x3.
  for (const cv::Size size : {cv::Size(1, 1), cv::Size(1, 500), cv::Size(640, 2), cv::Size(3, 3)}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    cv::Mat rgb(size, CV_8UC3, cv::Scalar(120, 60, 30));
    EXPECT_NO_THROW(lm->detect_for_video(rgb, t += 33));
  }
  cv::Mat bigger(720, 1280, CV_8UC3, cv::Scalar(0, 0, 0));
  // The 400x300 view keeps the 1280-wide buffer's stride: rows of 1200 bytes sit 3840 bytes apart,
  // so code assuming packed rows would read the wrong pixels.
  EXPECT_NO_THROW(lm->detect_for_video(bigger(cv::Rect(100, 50, 400, 300)), t += 33));  // a non-continuous view
}
