#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "landmarker/low_pass_filter.h"
#include "landmarker/one_euro_filter.h"
#include "landmarker/pose_geometry.h"
#include "landmarker/pose_landmarker.h"

namespace landmarker {

// Video-mode smoothing of a pose across frames: a low-pass on visibility, then a
// one-euro filter on x, y and z in pixels, scaled by the size of the pose's region.
class LandmarksSmoother {
 public:
  static constexpr float kVisibilityAlpha = 0.1f;
  static constexpr double kMinCutoff = 0.05, kBeta = 80.0, kDerivateCutoff = 1.0, kDefaultRate = 30.0;

  std::vector<NormalizedLandmark> apply(const std::vector<NormalizedLandmark>& landmarks, std::int64_t timestamp_ns,
                                        int image_width, int image_height, const NormRect& scale_roi);
  // After a frame without a pose: the positions of the next pose start fresh, while
  // visibility keeps blending with the last pose seen, as the reference landmarker's
  // visibility filter does (it only runs on frames with a pose).
  void reset();

 private:
  std::vector<LowPassFilter> visibility_;
  std::vector<std::array<OneEuroFilter, 3>> position_;
};

}  // namespace landmarker
