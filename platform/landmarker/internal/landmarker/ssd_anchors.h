#pragma once
#include <vector>

namespace landmarker {

struct Anchor {
  float x_center = 0, y_center = 0, width = 1, height = 1;
};

// The pose detector's 2254 fixed-size anchors, in the order of the model's output rows.
std::vector<Anchor> pose_detector_anchors();

}  // namespace landmarker
