#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "landmarker/pose_landmarker.h"

// A landmarker that hands out scripted results and records what it was given.
struct FakeLandmarkerLog {
  std::vector<std::int64_t> stamps;
  int close_calls = 0;
};

class FakeLandmarker : public landmarker::PoseLandmarker {
 public:
  explicit FakeLandmarker(std::shared_ptr<FakeLandmarkerLog> log) : log_(std::move(log)) {}

  std::deque<landmarker::PoseLandmarkerResult> results;  // one per call; none left: no pose
  bool throw_on_close = false;
  bool throw_on_detect = false;

  landmarker::PoseLandmarkerResult detect(const cv::Mat&) override { return next(); }
  landmarker::PoseLandmarkerResult detect_for_video(const cv::Mat&, std::int64_t stamp) override {
    // The stamp is logged before the scripted throw, so failing calls are recorded too.
    log_->stamps.push_back(stamp);
    if (throw_on_detect) throw landmarker::LandmarkerError("detect_for_video: scripted failure");
    return next();
  }
  void close() override {
    ++log_->close_calls;
    if (throw_on_close) throw landmarker::LandmarkerError("close: scripted failure");
  }

 private:
  landmarker::PoseLandmarkerResult next() {
    if (results.empty()) return {};
    auto r = std::move(results.front());
    results.pop_front();
    return r;
  }
  std::shared_ptr<FakeLandmarkerLog> log_;
};

// 33 landmarks, all at (x, y) and fully visible.
inline std::vector<landmarker::NormalizedLandmark> uniform_pose(float x, float y) {
  return std::vector<landmarker::NormalizedLandmark>(33, {x, y, 0.f, 1.f, 1.f});
}

inline landmarker::PoseLandmarkerResult result_of(std::vector<std::vector<landmarker::NormalizedLandmark>> poses) {
  landmarker::PoseLandmarkerResult r;
  r.pose_landmarks = std::move(poses);
  return r;
}
