/*
 * Wraps the pose model stages behind a single-image call and a timestamped video call, and refuses
 * calls that do not fit the running mode. detect runs detection and then landmarks on one picture
 * with no memory between calls. detect_for_video checks timestamp range and order, then hands the
 * frame to a tracker built on the same stages. close drops both, and every later call then throws.
 */
#include "landmarker/pipeline_landmarker.h"

#include <string>

namespace landmarker {

namespace {
const char* mode_name(RunningMode mode) { return mode == RunningMode::IMAGE ? "IMAGE" : "VIDEO"; }
}  // namespace

PipelineLandmarker::PipelineLandmarker(std::unique_ptr<PoseStages> stages, RunningMode mode)
    : stages_(std::move(stages)), mode_(mode) {
  if (!stages_) throw LandmarkerError("PipelineLandmarker: no model stages");
  tracker_ = std::make_unique<VideoTracker>(*stages_);
}

// The checks run in order: closed, then wrong mode, then empty picture, then a picture that is not
// 2-d 8-bit three-channel.
void PipelineLandmarker::check_call(const char* call, RunningMode wanted, const cv::Mat& image) const {
  const std::string name = std::string("PoseLandmarker::") + call;
  if (!stages_) throw LandmarkerError(name + ": the landmarker is closed");
  if (mode_ != wanted) {
    throw LandmarkerError(name + ": the landmarker runs in " + mode_name(mode_) + " mode, this call needs " +
                          mode_name(wanted));
  }
  if (image.empty()) throw LandmarkerError(name + ": empty picture");
  if (image.type() != CV_8UC3 || image.dims != 2) {
    throw LandmarkerError(name + ": picture must be 8-bit with 3 channels (RGB), got type " +
                          std::to_string(image.type()) + " with " + std::to_string(image.channels()) + " channels");
  }
}

PoseLandmarkerResult PipelineLandmarker::detect(const cv::Mat& image) {
  check_call("detect", RunningMode::IMAGE, image);
  PoseLandmarkerResult result;
  // No detection leaves the result with no poses. A detected region whose landmark step gives
  // nothing also adds no pose.
  const std::optional<NormRect> roi = stages_->detect(image);
  if (!roi) return result;
  if (std::optional<TrackedPose> pose = stages_->landmarks(image, *roi)) {
    result.pose_landmarks.push_back(std::move(pose->landmarks));
  }
  return result;
}

PoseLandmarkerResult PipelineLandmarker::detect_for_video(const cv::Mat& image, std::int64_t timestamp_ms) {
  check_call("detect_for_video", RunningMode::VIDEO, image);
  if (timestamp_ms < -kMaxTimestampMs || timestamp_ms > kMaxTimestampMs) {
    throw LandmarkerError("PoseLandmarker::detect_for_video: timestamp " + std::to_string(timestamp_ms) +
                          " ms lies outside [-" + std::to_string(kMaxTimestampMs) + ", " +
                          std::to_string(kMaxTimestampMs) + "] ms");
  }
  // Equal stamps are rejected as well as earlier ones. The first call has no previous stamp and
  // only faces the range check.
  if (last_timestamp_ms_ && timestamp_ms <= *last_timestamp_ms_) {
    throw LandmarkerError("PoseLandmarker::detect_for_video: input timestamp must be monotonically increasing (" +
                          std::to_string(timestamp_ms) + " ms after " + std::to_string(*last_timestamp_ms_) +
                          " ms)");
  }
  // Stored only after both checks pass, so a rejected frame does not move the last accepted stamp.
  last_timestamp_ms_ = timestamp_ms;
  PoseLandmarkerResult result;
  if (auto landmarks = tracker_->process(image, timestamp_ms)) result.pose_landmarks.push_back(std::move(*landmarks));
  return result;
}

// The tracker was built from *stages_, so it is released before the stages. With stages_ null,
// check_call reports the landmarker as closed.
void PipelineLandmarker::close() {
  tracker_.reset();
  stages_.reset();
}

}  // namespace landmarker
