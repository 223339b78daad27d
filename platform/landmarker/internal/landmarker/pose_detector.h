#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/model.h"
#include "landmarker/pose_geometry.h"
#include "landmarker/ssd_anchors.h"

namespace landmarker {

// The first stage: finds people in the whole picture with the 224x224 detector model.
class PoseDetector {
 public:
  static constexpr int kInputSize = 224;
  static constexpr float kNmsThreshold = 0.5f;
  // The model's outputs, in this order.
  static const std::vector<std::string>& output_names();

  // `model` must have been loaded with output_names().
  PoseDetector(std::unique_ptr<Model> model, float min_score);

  // Every detection after suppression, best first, normalised to the picture.
  std::vector<Detection> detections(const cv::Mat& rgb);
  // The region of the best pose, or none.
  std::optional<NormRect> detect(const cv::Mat& rgb);

 private:
  std::unique_ptr<Model> model_;
  float min_score_;
  std::vector<Anchor> anchors_;
};

}  // namespace landmarker
