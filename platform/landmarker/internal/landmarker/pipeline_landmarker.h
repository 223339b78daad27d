#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "landmarker/pose_landmarker.h"
#include "landmarker/pose_stages.h"
#include "landmarker/video_tracker.h"

namespace landmarker {

// The landmarker over any pair of stages: checks the calls, runs IMAGE mode directly
// and VIDEO mode through the tracker.
class PipelineLandmarker final : public PoseLandmarker {
 public:
  // The tracker works in nanoseconds and takes differences of stamps: within this
  // bound (about 146 years either side of the epoch) neither overflows.
  static constexpr std::int64_t kMaxTimestampMs = INT64_MAX / 2 / 1'000'000;

  PipelineLandmarker(std::unique_ptr<PoseStages> stages, RunningMode mode);

  PoseLandmarkerResult detect(const cv::Mat& image) override;
  PoseLandmarkerResult detect_for_video(const cv::Mat& image, std::int64_t timestamp_ms) override;
  void close() override;

 private:
  void check_call(const char* call, RunningMode wanted, const cv::Mat& image) const;

  std::unique_ptr<PoseStages> stages_;
  RunningMode mode_;
  std::unique_ptr<VideoTracker> tracker_;
  std::optional<std::int64_t> last_timestamp_ms_;
};

}  // namespace landmarker
