// The factory lives apart from the interface so that code holding a PoseLandmarker
// need not pull in the models.
#include <memory>
#include <string>

#include "landmarker/bundle_pose_stages.h"
#include "landmarker/pipeline_landmarker.h"
#include "landmarker/pose_landmarker.h"

namespace landmarker {

namespace {

void check_confidence(const std::string& call, const char* option, float value) {
  // NaN fails both comparisons, so it is refused too.
  if (!(value >= 0.0f && value <= 1.0f)) {
    throw LandmarkerError(call + ": " + option + " must lie in [0, 1], got " + std::to_string(value));
  }
}

}  // namespace

std::unique_ptr<PoseLandmarker> PoseLandmarker::create_from_options(const PoseLandmarkerOptions& options) {
  const std::string call = "PoseLandmarker::create_from_options(" + options.model_asset_path + ")";
  // One tracked pose is all the pipeline does; segmentation is never computed.
  if (options.num_poses != 1) throw LandmarkerError(call + ": num_poses must be 1");
  if (options.output_segmentation_masks) throw LandmarkerError(call + ": segmentation masks are not supported");
  check_confidence(call, "min_pose_detection_confidence", options.min_pose_detection_confidence);
  check_confidence(call, "min_pose_presence_confidence", options.min_pose_presence_confidence);
  // Checked but unused: it only matches detector boxes with tracked poses, which never
  // happens while one pose is tracked.
  check_confidence(call, "min_tracking_confidence", options.min_tracking_confidence);
  try {
    return std::make_unique<PipelineLandmarker>(std::make_unique<BundlePoseStages>(options), options.running_mode);
  } catch (const LandmarkerError& e) {
    // The stages' errors name the bundle already.
    throw LandmarkerError(std::string("PoseLandmarker::create_from_options: ") + e.what(), e);
  }
}

void PoseLandmarker::check_model_bundle(const std::string& model_asset_path) {
  BundlePoseStages::check_bundle(model_asset_path);
}

}  // namespace landmarker
