#pragma once
#include <vector>

#include "landmarker/pose_geometry.h"
#include "landmarker/pose_landmarker.h"

namespace landmarker {

// Maps landmarks from the crop of `roi` (normalised to the crop) onto the picture
// (normalised to the picture). z scales with the ROI's width; visibility and presence
// pass through.
std::vector<NormalizedLandmark> project_landmarks(const std::vector<NormalizedLandmark>& crop, const NormRect& roi);

}  // namespace landmarker
