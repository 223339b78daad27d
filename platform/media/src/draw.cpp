/*
 * Rasterises filled polygons, filled circles or rings, and rectangle outlines onto a Surface.
 * Polygons and circles are cut into horizontal runs of pixels, and a pixel is drawn when its
 * centre (x + 0.5, y + 0.5) falls inside the shape. Both send every run through span, which clips
 * it to the surface. Rectangles go straight to Surface::fill as up to four bands and get no
 * clipping here.
 */
#include "media/draw.h"

#include <algorithm>
#include <cmath>

#include "internal.h"

namespace media::draw {
namespace {

// Writes one run of pixels [x0, x1) on row y, clipped, without blending.
void span(Surface& s, Color color, int y, int x0, int x1) {
  // Rows off the surface draw nothing, while a run that is only partly off screen is cut to
  // columns [0, width) rather than dropped.
  if (y < 0 || y >= s.height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, s.width());
  if (x1 <= x0) return;
  s.fill(color, Rect{x0, y, x1 - x0, 1});
}

// First pixel whose centre lies at or right of `edge`.
int first_centre_at_or_after(double edge) { return static_cast<int>(std::ceil(edge - 0.5)); }

}  // namespace

void polygon(Surface& surface, Color color, const std::vector<Vec2>& points) {
  if (surface.empty() || points.size() < 3) return;
  double ymin = points[0].y, ymax = points[0].y;
  for (const Vec2& p : points) {
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // The rows drawn are those whose centres lie in [ymin, ymax). For example, ymin 1.2 and ymax 4.5
  // give rows 1 to 3, since row 4's centre of 4.5 sits on the excluded bottom edge.
  const int row0 = std::max(0, first_centre_at_or_after(ymin));
  const int row1 = std::min(surface.height(), first_centre_at_or_after(ymax));
  std::vector<double> xs;
  for (int y = row0; y < row1; ++y) {
    const double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec2& a = points[i];
      const Vec2& b = points[(i + 1) % points.size()];
      // Half-open in y so a vertex shared by two edges counts once.
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y)) {
        // A horizontal edge can never pass the half-open test, so b.y - a.y is never zero here.
        xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    // Sorted crossings are paired even-odd: the first to the second is inside, the third to the
    // fourth is inside, and so on. A last crossing with no partner is ignored.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Fills the pixels whose centres lie in [xs[i], xs[i+1]). For example, crossings at 2.3 and
      // 5.5 give ceil(1.8) = 2 and ceil(5.0) = 5, so pixels 2 to 4 are drawn.
      span(surface, color, y, first_centre_at_or_after(xs[i]), first_centre_at_or_after(xs[i + 1]));
    }
  }
}

void circle(Surface& surface, Color color, Vec2 center, double radius, int width) {
  if (surface.empty() || radius <= 0) return;
  const double outer2 = radius * radius;
  const double inner = width > 0 ? radius - width : 0.0;
  // A width of zero or less, or one that reaches the centre (width >= radius), fills the whole
  // disc.
  const bool ring = width > 0 && inner > 0;
  const double inner2 = inner * inner;
  const int y0 = std::max(0, first_centre_at_or_after(center.y - radius));
  // The + 1 keeps the bottom edge inclusive. Rows that still fall outside the circle are skipped
  // by the dy2 test below.
  const int y1 = std::min(surface.height(), first_centre_at_or_after(center.y + radius) + 1);
  for (int y = y0; y < y1; ++y) {
    const double dy = y + 0.5 - center.y;
    const double dy2 = dy * dy;
    if (dy2 > outer2) continue;
    const double half = std::sqrt(outer2 - dy2);
    const int xa = first_centre_at_or_after(center.x - half);
    // Both ends of the chord are inclusive here. For example, centre x 10 and half 3 give xa =
    // ceil(6.5) = 7 and xb = floor(12.5) + 1 = 13, so centres 7.5 to 12.5 are drawn.
    const int xb = static_cast<int>(std::floor(center.x + half - 0.5)) + 1;  // centre <= right edge
    if (!ring || dy2 >= inner2) {
      span(surface, color, y, xa, xb);
      continue;
    }
    // Leave out the pixels whose centres lie strictly inside the inner circle.
    const double ih = std::sqrt(inner2 - dy2);
    // ia is the first pixel whose centre is past the hole's left edge. A pixel centred exactly on
    // the inner circle therefore stays in the ring, and ib keeps the matching pixel on the right.
    const int ia = static_cast<int>(std::floor(center.x - ih - 0.5)) + 1;  // first centre > left
    const int ib = first_centre_at_or_after(center.x + ih);
    span(surface, color, y, xa, ia);
    span(surface, color, y, ib, xb);
  }
}

void rect(Surface& surface, Color color, const Rect& area, int width) {
  if (surface.empty()) return;
  // A border that would meet itself becomes a solid fill. For example, a 10x6 area with width 3
  // gives 2 * 3 >= 6.
  if (width <= 0 || 2 * width >= area.w || 2 * width >= area.h) {
    surface.fill(color, area);
    return;
  }
  surface.fill(color, {area.x, area.y, area.w, width});
  surface.fill(color, {area.x, area.bottom() - width, area.w, width});
  // The side bands start below the top band and stop above the bottom band, so no corner is filled
  // twice.
  surface.fill(color, {area.x, area.y + width, width, area.h - 2 * width});
  surface.fill(color, {area.right() - width, area.y + width, width, area.h - 2 * width});
}

}  // namespace media::draw
