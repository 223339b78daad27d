#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "landmarker/landmarker_error.h"

namespace landmarker {

enum class RunningMode { IMAGE, VIDEO };

struct PoseLandmarkerOptions {
  std::string model_asset_path;  // the .task bundle
  RunningMode running_mode = RunningMode::IMAGE;
  int num_poses = 1;
  float min_pose_detection_confidence = 0.5f;
  float min_pose_presence_confidence = 0.5f;
  float min_tracking_confidence = 0.5f;
  bool output_segmentation_masks = false;
  int num_threads = 1;
};

// x and y are fractions of the picture's width and height (may lie outside 0..1).
struct NormalizedLandmark {
  float x = 0, y = 0, z = 0, visibility = 0, presence = 0;
};

struct PoseLandmarkerResult {
  // One entry per pose found (at most num_poses), each the 33 landmarks.
  std::vector<std::vector<NormalizedLandmark>> pose_landmarks;
};

// The 33-landmark pose landmarker (detector + landmark model, tracking in VIDEO mode).
class PoseLandmarker {
 public:
  static std::unique_ptr<PoseLandmarker> create_from_options(const PoseLandmarkerOptions& options);
  // Whether the bundle create_from_options would load holds both models, told
  // by its zip directory alone: no model is inflated or loaded.
  // Throws LandmarkerError "<bundle>: <fault>", in the words the load would use.
  static void check_model_bundle(const std::string& model_asset_path);
  virtual ~PoseLandmarker() = default;

  // IMAGE mode. `image` is 8-bit 3-channel RGB.
  virtual PoseLandmarkerResult detect(const cv::Mat& image) = 0;
  // VIDEO mode; stamps must strictly increase and lie within about ±146 years of
  // the epoch (LandmarkerError otherwise).
  virtual PoseLandmarkerResult detect_for_video(const cv::Mat& image, std::int64_t timestamp_ms) = 0;
  // Releases the models; later calls fail. Again: no effect.
  virtual void close() = 0;
};

}  // namespace landmarker
