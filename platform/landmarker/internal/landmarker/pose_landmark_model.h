#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/model.h"
#include "landmarker/pose_stages.h"

namespace landmarker {

// The second stage: the 39-landmark model on a 256x256 crop of the pose's region.
class PoseLandmarkModel {
 public:
  static constexpr int kInputSize = 256;
  static constexpr int kModelLandmarks = 39;
  static constexpr int kPoseLandmarks = 33;
  static constexpr int kHeatmapSize = 64;
  // The model's outputs, in this order: landmarks, pose flag, heatmap.
  static const std::vector<std::string>& output_names();

  // `model` must have been loaded with output_names(). A pose counts only if the
  // model's flag is above `min_presence`.
  PoseLandmarkModel(std::unique_ptr<Model> model, float min_presence);

  std::optional<TrackedPose> run(const cv::Mat& rgb, const NormRect& roi);

 private:
  std::unique_ptr<Model> model_;
  float min_presence_;
};

}  // namespace landmarker
