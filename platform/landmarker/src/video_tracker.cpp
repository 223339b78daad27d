#include "landmarker/video_tracker.h"

#include "landmarker/pose_roi.h"

namespace landmarker {

void VideoTracker::lose() {
  roi_.reset();
  smoother_.reset();
}

std::optional<std::vector<NormalizedLandmark>> VideoTracker::process(const cv::Mat& rgb, std::int64_t timestamp_ms) {
  if (!roi_) roi_ = stages_.detect(rgb);
  if (!roi_) {
    lose();
    return std::nullopt;
  }
  std::optional<TrackedPose> pose = stages_.landmarks(rgb, *roi_);
  // A lost pose gives no landmarks on this frame; the detector runs on the next.
  if (!pose) {
    lose();
    return std::nullopt;
  }
  roi_.reset();
  if (is_usable_roi(pose->next_roi)) roi_ = pose->next_roi;
  return smoother_.apply(pose->landmarks, timestamp_ms * 1'000'000, rgb.cols, rgb.rows, pose->next_roi);
}

}  // namespace landmarker
