/*
 * Smooths landmarks across frames: visibility passes through one low-pass filter per landmark, and
 * x, y and z pass through one-euro filters in pixel units. Both sets of filters are rebuilt
 * whenever the landmark count changes.
 */
#include "landmarker/landmarks_smoother.h"

namespace landmarker {

namespace {
constexpr double kMinObjectScale = 1e-6;
}  // namespace

// Only the position filters are cleared; the visibility filters keep their state until the
// landmark count changes.
void LandmarksSmoother::reset() { position_.clear(); }

std::vector<NormalizedLandmark> LandmarksSmoother::apply(const std::vector<NormalizedLandmark>& landmarks,
                                                         std::int64_t timestamp_ns, int image_width,
                                                         int image_height, const NormRect& scale_roi) {
  if (landmarks.size() != visibility_.size()) visibility_.assign(landmarks.size(), LowPassFilter(kVisibilityAlpha));
  if (landmarks.size() != position_.size()) {
    const OneEuroFilter f(kDefaultRate, kMinCutoff, kBeta, kDerivateCutoff);
    position_.assign(landmarks.size(), {f, f, f});
  }
  std::vector<NormalizedLandmark> out = landmarks;
  for (std::size_t i = 0; i < out.size(); ++i) out[i].visibility = visibility_[i].apply(out[i].visibility);

  const double w = image_width, h = image_height;
  const double object_scale = (scale_roi.width * w + scale_roi.height * h) / 2;
  // The negated test also catches NaN; without a usable scale only visibility is smoothed. For
  // example, an roi of 0.5 × 0.5 on a 640 × 480 image gives (320 + 240) / 2 = 280.
  if (!(object_scale >= kMinObjectScale)) return out;
  const double value_scale = 1.0 / object_scale;
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto& [fx, fy, fz] = position_[i];
    out[i].x = static_cast<float>(fx.apply(timestamp_ns, value_scale, out[i].x * w) / w);
    out[i].y = static_cast<float>(fy.apply(timestamp_ns, value_scale, out[i].y * h) / h);
    out[i].z = static_cast<float>(fz.apply(timestamp_ns, value_scale, out[i].z * w) / w);
  }
  return out;
}

}  // namespace landmarker
