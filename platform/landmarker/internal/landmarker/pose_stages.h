#pragma once
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/pose_geometry.h"
#include "landmarker/pose_landmarker.h"

namespace landmarker {

// One pose found inside a region: its 33 landmarks on the picture and the region to
// look in on the next frame.
struct TrackedPose {
  std::vector<NormalizedLandmark> landmarks;
  NormRect next_roi;
};

// The two model stages of the landmarker, behind an interface so that the tracking
// logic can be driven without models.
class PoseStages {
 public:
  virtual ~PoseStages() = default;
  // The region of the best pose the detector finds in the RGB picture, or none.
  virtual std::optional<NormRect> detect(const cv::Mat& rgb) = 0;
  // The pose inside `roi`, or none when there is none (or nothing can be cropped there).
  virtual std::optional<TrackedPose> landmarks(const cv::Mat& rgb, const NormRect& roi) = 0;
};

}  // namespace landmarker
