#pragma once
#include <cstdint>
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

// Tracks the player's body with the pose landmarker.
class Pose {
 public:
  // Creates the landmarker from the asset bundle, in VIDEO mode.
  Pose();
  // Uses the given landmarker; null means none (every frame finds no pose).
  explicit Pose(std::unique_ptr<landmarker::PoseLandmarker> landmarker);
  ~Pose();

  void update(const cv::Mat& image_rgb, int screen_width, int screen_height);
  // Adds the touch points to `score` and hits the touched sprites; returns the new score.
  int check_collisions(sprite::LayeredGroup& dwarfs, int score);
  // Draws the tracked skeleton into the BGR picture in place.
  void draw_landmarks(cv::Mat& image_bgr) const;
  // Releases the landmarker; errors are swallowed; again: no effect.
  void close();

  bool pose_found = false;
  std::optional<BodyPartMetrics> body_part_metrics;  // absent on frames without a pose
  BodyPartVelocities body_part_velocities;
  double score_multiplier = 0.1;
  std::vector<landmarker::NormalizedLandmark> landmarks;  // the last pose's 33 landmarks

 private:
  std::unique_ptr<landmarker::PoseLandmarker> landmarker_;
};
