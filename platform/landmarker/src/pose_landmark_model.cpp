/*
 * Runs the landmark model on a rotated region of the frame. A pose counts only if the presence
 * flag clears the threshold. Then the landmarks are decoded, refined from the heatmap and
 * projected from crop space back into the frame. Two auxiliary points past the pose landmarks
 * define the region to carry forward, built with the same pose_roi as the detector.
 */
#include "landmarker/pose_landmark_model.h"

#include "landmarker/heatmap_refiner.h"
#include "landmarker/image_to_tensor.h"
#include "landmarker/landmark_decoder.h"
#include "landmarker/landmark_projection.h"
#include "landmarker/pose_roi.h"
#include "landmarker/tensor_shape.h"

namespace landmarker {

namespace {
// Indices of auxiliary points in the projected list, which come after the kPoseLandmarks points
// that are returned.
constexpr int kAuxCenter = 33;
constexpr int kAuxScalePoint = 34;
}  // namespace

const std::vector<std::string>& PoseLandmarkModel::output_names() {
  static const std::vector<std::string> names{"Identity", "Identity_1", "Identity_3"};
  return names;
}

PoseLandmarkModel::PoseLandmarkModel(std::unique_ptr<Model> model, float min_presence)
    : model_(std::move(model)), min_presence_(min_presence) {
  if (!model_) throw LandmarkerError("PoseLandmarkModel: no model");
  expect_shape("PoseLandmarkModel", "input", model_->input_shape(), {1, kInputSize, kInputSize, 3});
  if (model_->output_count() != 3) throw LandmarkerError("PoseLandmarkModel: model has not 3 outputs");
  // Five floats per landmark, for every model landmark including the auxiliary ones.
  expect_shape("PoseLandmarkModel", "landmarks output", model_->output_shape(0), {1, kModelLandmarks * 5});
  expect_shape("PoseLandmarkModel", "pose flag output", model_->output_shape(1), {1, 1});
  expect_shape("PoseLandmarkModel", "heatmap output", model_->output_shape(2), {1, kHeatmapSize, kHeatmapSize, kModelLandmarks});
}

std::optional<TrackedPose> PoseLandmarkModel::run(const cv::Mat& rgb, const NormRect& roi) {
  if (!is_usable_roi(roi)) return std::nullopt;
  // Edge pixels are replicated where the rotated crop leaves the frame, unlike the detector's
  // constant border.
  roi_to_tensor(rgb, to_pixel_roi(roi, rgb.cols, rgb.rows), {kInputSize, kInputSize}, cv::BORDER_REPLICATE, 0.0f,
                1.0f, model_->input());
  model_->invoke();
  // Strictly above: a flag equal to the threshold is no pose.
  if (!(model_->output(1)[0] > min_presence_)) return std::nullopt;

  std::vector<NormalizedLandmark> crop = decode_landmarks(model_->output(0), kModelLandmarks, kInputSize);
  // Refinement works in crop space, so it must come before projection.
  refine_from_heatmap(crop, model_->output(2), kHeatmapSize, kHeatmapSize);
  std::vector<NormalizedLandmark> all = project_landmarks(crop, roi);

  TrackedPose pose;
  // Only the leading points are returned; the auxiliary ones serve only to build next_roi.
  pose.landmarks.assign(all.begin(), all.begin() + kPoseLandmarks);
  const NormalizedLandmark& c = all[kAuxCenter];
  const NormalizedLandmark& s = all[kAuxScalePoint];
  pose.next_roi = pose_roi({c.x, c.y}, {s.x, s.y}, rgb.cols, rgb.rows);
  return pose;
}

}  // namespace landmarker
