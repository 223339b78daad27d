/*
 * Converts real coordinates to integer rectangle fields and implements the rectangle's setters,
 * clamping, clipping and hit tests. Every setter goes through cut(), so NaN becomes 0 and huge
 * values saturate.
 */
#include "media/rect.h"

#include <algorithm>

namespace media {
namespace {

// Cuts toward zero; values beyond int range saturate instead of overflowing.
int cut(double v) {
  // NaN is the only value not equal to itself; it yields 0.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  // Truncates toward zero: 3.9 gives 3, -3.9 gives -3.
  return static_cast<int>(v);
}

}  // namespace

Rect Rect::from_reals(double x, double y, double w, double h) {
  return {cut(x), cut(y), cut(w), cut(h)};
}

void Rect::set_x(double v) { x = cut(v); }
void Rect::set_y(double v) { y = cut(v); }
// Keeps the width and moves x: with w 20, set_right(100) gives x 80.
void Rect::set_right(double v) { x = cut(v) - w; }
void Rect::set_bottom(double v) { y = cut(v) - h; }
void Rect::set_width(double v) { w = cut(v); }
void Rect::set_height(double v) { h = cut(v); }
// Integer halving: w 5 and v 10 give x 10 - 2 = 8.
void Rect::set_centerx(double v) { x = cut(v) - w / 2; }
void Rect::set_centery(double v) { y = cut(v) - h / 2; }
void Rect::set_center(double cx, double cy) { set_centerx(cx); set_centery(cy); }
void Rect::set_topleft(double l, double t) { set_x(l); set_y(t); }
void Rect::set_topright(double r, double t) { set_right(r); set_y(t); }
void Rect::set_bottomleft(double l, double b) { set_x(l); set_bottom(b); }
void Rect::set_bottomright(double r, double b) { set_right(r); set_bottom(b); }
void Rect::set_midtop(double cx, double t) { set_centerx(cx); set_y(t); }
void Rect::set_midbottom(double cx, double b) { set_centerx(cx); set_bottom(b); }
void Rect::set_size(double w_, double h_) { set_width(w_); set_height(h_); }

void Rect::clamp_ip(const Rect& outer) {
  // A rect at least as wide as `outer` is centred on it: outer x 0, w 10, and w 14 give x 0 + 5 -
  // 7 = -2; otherwise it is pushed inside from whichever side it overflows.
  if (w >= outer.w) x = outer.x + outer.w / 2 - w / 2;
  else if (x < outer.x) x = outer.x;
  else if (x + w > outer.right()) x = outer.right() - w;
  if (h >= outer.h) y = outer.y + outer.h / 2 - h / 2;
  else if (y < outer.y) y = outer.y;
  else if (y + h > outer.bottom()) y = outer.bottom() - h;
}

Rect Rect::clip(const Rect& other) const {
  const int l = std::max(x, other.x), t = std::max(y, other.y);
  const int r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
  // No overlap keeps the position with zero size.
  if (r <= l || b <= t) return {x, y, 0, 0};
  return {l, t, r - l, b - t};
}

bool Rect::colliderect(const Rect& o) const {
  // A rect with zero or negative size never collides.
  return w > 0 && h > 0 && o.w > 0 && o.h > 0 && x < o.right() && o.x < right() &&
         y < o.bottom() && o.y < bottom();
}

bool Rect::collidepoint(int px, int py) const {
  // Left and top edges are inside, right and bottom are not.
  return px >= x && px < right() && py >= y && py < bottom();
}

bool Rect::contains(const Rect& o) const {
  return x <= o.x && y <= o.y && o.right() <= right() && o.bottom() <= bottom();
}

}  // namespace media
