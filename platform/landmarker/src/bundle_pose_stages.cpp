#include "landmarker/bundle_pose_stages.h"

#include <string>
#include <utility>

#include "landmarker/landmarker_error.h"
#include "landmarker/model.h"

namespace landmarker {

namespace {

// A stage over one member of the bundle. The bundle's and the model's errors name
// the file already; the stage's own checks of the model are told with it too.
template <class Stage>
Stage stage_of(const PoseLandmarkerOptions& options, const char* member, float min_score) {
  const std::string label = options.model_asset_path + ":" + member;
  auto model = Model::load(read_bundle_member(options.model_asset_path, member), label, Stage::output_names(),
                           Backend::Xnnpack, options.num_threads);
  try {
    return Stage(std::move(model), min_score);
  } catch (const LandmarkerError& e) {
    throw LandmarkerError(label + ": " + e.what(), e);
  }
}

}  // namespace

void BundlePoseStages::check_bundle(const std::string& task_path) {
  landmarker::check_bundle(task_path, {kDetectorMember, kLandmarksMember});
}

BundlePoseStages::BundlePoseStages(const PoseLandmarkerOptions& options)
    : detector_(stage_of<PoseDetector>(options, kDetectorMember, options.min_pose_detection_confidence)),
      landmark_model_(stage_of<PoseLandmarkModel>(options, kLandmarksMember, options.min_pose_presence_confidence)) {}

}  // namespace landmarker
