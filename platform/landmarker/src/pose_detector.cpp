/*
 * Finds a person in an RGB frame. It letterboxes the frame into the square model input and runs
 * the model. It then decodes the box and score outputs against the fixed anchors, merges
 * overlapping detections and maps them back out of the padding. detect reduces the first surviving
 * detection to a rotated region, or to nothing.
 */
#include "landmarker/pose_detector.h"

#include <string>

#include "landmarker/detection_decoder.h"
#include "landmarker/image_to_tensor.h"
#include "landmarker/letterbox.h"
#include "landmarker/pose_roi.h"
#include "landmarker/tensor_shape.h"
#include "landmarker/weighted_nms.h"

namespace landmarker {

const std::vector<std::string>& PoseDetector::output_names() {
  static const std::vector<std::string> names{"Identity", "Identity_1"};
  return names;
}

PoseDetector::PoseDetector(std::unique_ptr<Model> model, float min_score)
    : model_(std::move(model)), min_score_(min_score), anchors_(pose_detector_anchors()) {
  if (!model_) throw LandmarkerError("PoseDetector: no model");
  // Each anchor needs one box row and one score, so both outputs are checked against the anchor
  // count before any decoding indexes them.
  const int n = static_cast<int>(anchors_.size());
  expect_shape("PoseDetector", "input", model_->input_shape(), {1, kInputSize, kInputSize, 3});
  if (model_->output_count() != 2) throw LandmarkerError("PoseDetector: model has not 2 outputs");
  expect_shape("PoseDetector", "boxes output", model_->output_shape(0), {1, n, 12});
  expect_shape("PoseDetector", "scores output", model_->output_shape(1), {1, n, 1});
}

std::vector<Detection> PoseDetector::detections(const cv::Mat& rgb) {
  const Letterbox lb = letterbox(rgb.cols, rgb.rows, kInputSize, kInputSize);
  roi_to_tensor(rgb, lb.roi, {kInputSize, kInputSize}, cv::BORDER_CONSTANT, -1.0f, 1.0f, model_->input());
  model_->invoke();
  std::vector<Detection> found =
      weighted_nms(decode_detections(model_->output(0), model_->output(1), anchors_, min_score_), kNmsThreshold);
  // Coordinates are decoded relative to the padded square; removing the padding puts them back in
  // the frame's own normalized space.
  for (Detection& d : found) d = remove_letterbox(d, lb.padding);
  return found;
}

std::optional<NormRect> PoseDetector::detect(const cv::Mat& rgb) {
  const std::vector<Detection> found = detections(rgb);
  if (found.empty()) return std::nullopt;
  // Keypoint 0 is the hip centre, keypoint 1 encodes the body's size and rotation.
  const NormRect roi = pose_roi(found[0].keypoints[0], found[0].keypoints[1], rgb.cols, rgb.rows);
  // If both keypoints coincide the size is 0, giving width 0, which is rejected here rather than
  // sent to the landmark model.
  if (!is_usable_roi(roi)) return std::nullopt;
  return roi;
}

}  // namespace landmarker
