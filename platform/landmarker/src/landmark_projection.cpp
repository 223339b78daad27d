/*
 * Maps landmarks from a rotated crop back to image-normalized coordinates: it centres them on 0.5,
 * rotates by roi.rotation, scales by the roi size and moves them to its centre, while z scales
 * with the width alone.
 */
#include "landmarker/landmark_projection.h"

#include <cmath>

namespace landmarker {

std::vector<NormalizedLandmark> project_landmarks(const std::vector<NormalizedLandmark>& crop, const NormRect& roi) {
  const float c = std::cos(roi.rotation), s = std::sin(roi.rotation);
  std::vector<NormalizedLandmark> out;
  out.reserve(crop.size());
  for (const NormalizedLandmark& lm : crop) {
    const float a = lm.x - 0.5f, b = lm.y - 0.5f;
    NormalizedLandmark p = lm;
    p.x = (c * a - s * b) * roi.width + roi.x_center;
    p.y = (s * a + c * b) * roi.height + roi.y_center;
    p.z = lm.z * roi.width;
    out.push_back(p);
  }
  return out;
}

}  // namespace landmarker
