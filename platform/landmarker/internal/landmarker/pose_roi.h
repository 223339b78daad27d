#pragma once
#include "landmarker/pose_geometry.h"

namespace landmarker {

// Wraps an angle into [-pi, pi).
float normalize_radians(float angle);

// The square (in pixels) region a pose fills: centred on `center` (the hip centre),
// side 2.5 x the distance to `scale_point`, rotated so that centre -> scale point
// points up in the crop. Both points are normalised to the picture.
NormRect pose_roi(Point2f center, Point2f scale_point, int image_width, int image_height);

// False for rectangles nothing can be cropped from: zero or negative size, NaN, infinity.
bool is_usable_roi(const NormRect& rect);

}  // namespace landmarker
