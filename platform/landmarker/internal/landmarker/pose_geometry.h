#pragma once
#include <array>

namespace landmarker {

// A rotated rectangle in normalised picture coordinates. `rotation` is in radians,
// clockwise-positive in y-down pictures.
struct NormRect {
  float x_center = 0, y_center = 0, width = 0, height = 0, rotation = 0;
};

struct Point2f {
  float x = 0, y = 0;
};

// One detector answer: the face box (relative) and four body keypoints.
struct Detection {
  float xmin = 0, ymin = 0, width = 0, height = 0;
  float score = 0;
  std::array<Point2f, 4> keypoints{};
};

}  // namespace landmarker
