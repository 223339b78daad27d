/*
 * Checks media::Vec2: rotation by degrees counter-clockwise as (x cos a - y sin a, x sin a + y cos
 * a), length, normalize, and the arithmetic operators.
 */
#include "media/vec2.h"

#include <cmath>

#include "media_fixture.h"

using media::Vec2;

TEST(Vec2Test, RotationFollowsTheFormula) {
  // Quarter turns compare with EXPECT_EQ, so they must come out exact.
  EXPECT_EQ(Vec2(3, 4).rotate(90), Vec2(-4, 3));
  EXPECT_EQ(Vec2(3, 4).rotate(-90), Vec2(4, -3));
  EXPECT_EQ(Vec2(3, 4).rotate(180), Vec2(-3, -4));
  const Vec2 r = Vec2(2, 1).rotate(30);
  // acos(-1) is pi, so a is 30 degrees in radians.
  const double a = std::acos(-1.0) / 6;
  EXPECT_NEAR(r.x, 2 * std::cos(a) - std::sin(a), 1e-12);
  EXPECT_NEAR(r.y, 2 * std::sin(a) + std::cos(a), 1e-12);
}

TEST(Vec2Test, LengthAndNormalize) {
  EXPECT_DOUBLE_EQ(Vec2(3, 4).length(), 5.0);
  const Vec2 n = Vec2(3, 4).normalize();
  EXPECT_DOUBLE_EQ(n.x, 0.6);
  EXPECT_DOUBLE_EQ(n.y, 0.8);
  // A zero vector has no direction, so normalize throws.
  EXPECT_THROW(Vec2(0, 0).normalize(), media::ValueError);
  EXPECT_EQ(Vec2(1, 2) * 2 - Vec2(1, 1) / 1, Vec2(1, 3));
}
