#include "landmarker/pose_roi.h"

#include <cmath>
#include <numbers>

namespace landmarker {

namespace {
constexpr double kTargetAngle = std::numbers::pi / 2;
constexpr double kScale = 1.25;

double wrap_radians(double a) {
  const double two_pi = 2 * std::numbers::pi;
  return a - two_pi * std::floor((a + std::numbers::pi) / two_pi);
}
}  // namespace

float normalize_radians(float angle) { return static_cast<float>(wrap_radians(angle)); }

NormRect pose_roi(Point2f center, Point2f scale_point, int image_width, int image_height) {
  const double w = image_width, h = image_height;
  const double x0 = center.x * w, y0 = center.y * h;
  const double x1 = scale_point.x * w, y1 = scale_point.y * h;
  const double size = 2 * std::hypot(x1 - x0, y1 - y0);
  // The minus turns y-down pixels into a counter-clockwise angle.
  const double rotation = kTargetAngle - std::atan2(-(y1 - y0), x1 - x0);

  // The rect is size x size pixels already, so squaring it to its long side changes nothing.
  const double side = size * kScale;
  NormRect r;
  r.x_center = center.x;
  r.y_center = center.y;
  r.width = static_cast<float>(side / w);
  r.height = static_cast<float>(side / h);
  r.rotation = static_cast<float>(wrap_radians(rotation));
  return r;
}

bool is_usable_roi(const NormRect& r) {
  return std::isfinite(r.x_center) && std::isfinite(r.y_center) && std::isfinite(r.width) &&
         std::isfinite(r.height) && std::isfinite(r.rotation) && r.width > 0 && r.height > 0;
}

}  // namespace landmarker
