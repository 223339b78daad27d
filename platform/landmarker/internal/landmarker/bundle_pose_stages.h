#pragma once
#include <memory>
#include <string>

#include "landmarker/pose_detector.h"
#include "landmarker/pose_landmark_model.h"
#include "landmarker/pose_landmarker.h"
#include "landmarker/pose_stages.h"

namespace landmarker {

// The two models of a .task bundle as landmarker stages.
class BundlePoseStages final : public PoseStages {
 public:
  static constexpr const char* kDetectorMember = "pose_detector.tflite";
  static constexpr const char* kLandmarksMember = "pose_landmarks_detector.tflite";

  // Loads both models; throws LandmarkerError naming the bundle when it cannot.
  explicit BundlePoseStages(const PoseLandmarkerOptions& options);

  // Whether the bundle lists both models as loading them wants, without loading
  // them; throws in the same words.
  static void check_bundle(const std::string& task_path);

  std::optional<NormRect> detect(const cv::Mat& rgb) override { return detector_.detect(rgb); }
  std::optional<TrackedPose> landmarks(const cv::Mat& rgb, const NormRect& roi) override {
    return landmark_model_.run(rgb, roi);
  }

 private:
  PoseDetector detector_;
  PoseLandmarkModel landmark_model_;
};

}  // namespace landmarker
