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
