#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/pose_landmarker.h"
#include "sprite/group.h"

// Centre (whole logical pixels, may lie off screen) and radius of one body part.
struct BodyPartMetric {
  std::pair<int, int> center;
  int radius = 0;
  friend bool operator==(const BodyPartMetric&, const BodyPartMetric&) = default;
};

// Body-part name -> metric, in the order left_hand, right_hand, left_foot,
// right_foot, left_knee, right_knee.
using BodyPartMetrics = std::vector<std::pair<std::string, BodyPartMetric>>;
// Body-part name -> (dx, dy) since the previous frame with a pose.
using BodyPartVelocities = std::vector<std::pair<std::string, std::pair<int, int>>>;
// Body-part name -> centre in the last frame that had a pose.
using BodyPartPositions = std::vector<std::pair<std::string, std::pair<int, int>>>;

// Tracks the player's body with the pose landmarker.
class Pose {
 public:
  // Landmark numbers of each body part; a hand's or foot's first number is its anchor.
  struct BodyPartLandmarks {
    const char* name;
    std::vector<int> landmarks;
  };
  static const std::vector<BodyPartLandmarks>& body_part_landmarks();
  // The model bundle the tracker reads.
  static std::string model_path();

  // Milliseconds since the epoch; the stamps of the landmarker's frames.
  using WallClock = std::function<std::int64_t()>;

  // Creates the landmarker from the asset bundle, in VIDEO mode.
  Pose();
  // Uses the given landmarker; null means none (every frame finds no pose).
  explicit Pose(std::unique_ptr<landmarker::PoseLandmarker> landmarker);
  ~Pose();
  Pose(const Pose&) = delete;
  Pose& operator=(const Pose&) = delete;

  // Runs one detection on the RGB picture at the logical size; returns pose_found.
  bool update(const cv::Mat& image_rgb, int screen_width, int screen_height);
  // One detection, stamped with the wall clock (raised above the last stamp if needed).
  landmarker::PoseLandmarkerResult process(const cv::Mat& image_rgb);
  // Adds the touch points to `score` and hits the touched sprites; returns the new score.
  int check_collisions(sprite::LayeredGroup& dwarfs, int score);
  // Draws the tracked skeleton into the BGR picture in place.
  void draw_landmarks(cv::Mat& image_bgr) const;
  // Releases the landmarker; errors are swallowed; again: no effect.
  void close();

  // Replaces the wall clock (tests).
  void set_wall_clock(WallClock clock) { wall_clock_ = std::move(clock); }

  static BodyPartMetrics compute_body_part_metrics(const std::vector<landmarker::NormalizedLandmark>& landmarks,
                                                   int screen_width, int screen_height);
  // Velocities against `prev_positions`, which it then moves to the new centres.
  static BodyPartVelocities calculate_velocities(const BodyPartMetrics& metrics, BodyPartPositions& prev_positions);

  bool pose_found = false;
  std::optional<BodyPartMetrics> body_part_metrics;  // absent on frames without a pose
  BodyPartVelocities body_part_velocities;
  BodyPartPositions prev_body_part_positions;  // kept through frames without a pose
  double score_multiplier = 0.1;
  std::vector<landmarker::NormalizedLandmark> landmarks;  // the last pose's 33 landmarks

 private:
  std::unique_ptr<landmarker::PoseLandmarker> landmarker_;
  WallClock wall_clock_;
  std::optional<std::int64_t> last_stamp_ms_;
};
