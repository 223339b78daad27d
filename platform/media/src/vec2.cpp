/*
 * Gives Vec2 its length, normalisation and rotation in degrees, where rotation counterclockwise in
 * standard maths axes takes (1, 0) to (0, 1) at 90 degrees.
 */
#include "media/vec2.h"

#include <cmath>
#include <numbers>

#include "media/error.h"

namespace media {

double Vec2::length() const { return std::hypot(x, y); }

Vec2 Vec2::normalize() const {
  const double len = length();
  if (len == 0.0) throw ValueError("Vec2::normalize: can't normalize a vector of length zero");
  return {x / len, y / len};
}

Vec2 Vec2::rotate(double degrees) const {
  // Exact quarter turns keep whole-number vectors whole.
  const double turns = degrees / 90.0;
  // Only whole multiples of 90 take the exact path, and the bound keeps the cast to long long in
  // range. The double modulo maps negative turns into 0..3, so -90 is case 3 and gives (1, 0) to
  // (0, -1).
  if (std::fabs(turns) < 1e15 && turns == std::floor(turns)) {
    switch (((static_cast<long long>(turns) % 4) + 4) % 4) {
      case 0: return {x, y};
      case 1: return {-y, x};
      case 2: return {-x, -y};
      default: return {y, -x};
    }
  }
  const double a = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  return {x * c - y * s, x * s + y * c};
}

}  // namespace media
