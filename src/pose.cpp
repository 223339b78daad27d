// Stand-in tracker until the real one lands: finds no pose.
#include "pose.h"

#include "utils.h"

Pose::Pose() = default;
Pose::Pose(std::unique_ptr<landmarker::PoseLandmarker> landmarker) : landmarker_(std::move(landmarker)) {}
Pose::~Pose() = default;

void Pose::update(const cv::Mat&, int, int) {
  pose_found = false;
  body_part_metrics.reset();
}

int Pose::check_collisions(sprite::LayeredGroup&, int score) { return score; }
void Pose::draw_landmarks(cv::Mat&) const {}
void Pose::close() { landmarker_.reset(); }
