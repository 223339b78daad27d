#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/landmarks_smoother.h"
#include "landmarker/pose_stages.h"

namespace landmarker {

// Video mode: runs the detector only while no pose is tracked, follows the pose from
// frame to frame with the landmark model's own next region, and smooths it.
class VideoTracker {
 public:
  explicit VideoTracker(PoseStages& stages) : stages_(stages) {}

  // The smoothed landmarks of this frame's pose, or none.
  std::optional<std::vector<NormalizedLandmark>> process(const cv::Mat& rgb, std::int64_t timestamp_ms);
  bool tracking() const { return roi_.has_value(); }

 private:
  void lose();

  PoseStages& stages_;
  std::optional<NormRect> roi_;
  LandmarksSmoother smoother_;
};

}  // namespace landmarker
