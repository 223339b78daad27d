#include "landmarker/bundle_pose_stages.h"

namespace landmarker {

namespace {
std::unique_ptr<Model> load_member(const PoseLandmarkerOptions& options, const char* member,
                                   const std::vector<std::string>& outputs) {
  return Model::load(read_bundle_member(options.model_asset_path, member),
                     options.model_asset_path + ":" + member, outputs, Backend::Xnnpack, options.num_threads);
}
}  // namespace

BundlePoseStages::BundlePoseStages(const PoseLandmarkerOptions& options)
    : detector_(load_member(options, kDetectorMember, PoseDetector::output_names()),
                options.min_pose_detection_confidence),
      landmark_model_(load_member(options, kLandmarksMember, PoseLandmarkModel::output_names()),
                      options.min_pose_presence_confidence) {}

}  // namespace landmarker
