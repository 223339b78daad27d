/*
 * Builds a pose landmarker, rejecting options the pipeline cannot serve. Any error from building
 * the stages is rethrown with the call and model path in front.
 */
#include "landmarker/pose_landmarker.h"

#include "landmarker/bundle_pose_stages.h"
#include "landmarker/pipeline_landmarker.h"

namespace landmarker {

std::unique_ptr<PoseLandmarker> PoseLandmarker::create_from_options(const PoseLandmarkerOptions& options) {
  const std::string call = "PoseLandmarker::create_from_options(" + options.model_asset_path + ")";
  // One tracked pose is all the pipeline does; segmentation is never computed.
  if (options.num_poses != 1) throw LandmarkerError(call + ": num_poses must be 1");
  if (options.output_segmentation_masks) throw LandmarkerError(call + ": segmentation masks are not supported");
  try {
    return std::make_unique<PipelineLandmarker>(std::make_unique<BundlePoseStages>(options), options.running_mode);
  } catch (const LandmarkerError& e) {
    throw LandmarkerError(call + ": " + e.what());
  }
}

}  // namespace landmarker
