#pragma once

namespace media {

// 2-D real vector.
struct Vec2 {
  double x = 0.0, y = 0.0;
  constexpr Vec2() = default;
  constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(double s) const { return {x * s, y * s}; }
  Vec2 operator/(double s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(double s) { x *= s; y *= s; return *this; }
  Vec2& operator/=(double s) { x /= s; y /= s; return *this; }
  friend Vec2 operator*(double s, const Vec2& v) { return v * s; }
  friend bool operator==(const Vec2&, const Vec2&) = default;

  double dot(const Vec2& o) const { return x * o.x + y * o.y; }
  double length() const;
  double length_squared() const { return x * x + y * y; }
  // Unit vector in the same direction; throws ValueError for the zero vector.
  Vec2 normalize() const;
  // Rotation by `degrees`: (x cos a - y sin a, x sin a + y cos a).
  Vec2 rotate(double degrees) const;
};

}  // namespace media
