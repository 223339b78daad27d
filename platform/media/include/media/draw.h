#pragma once
#include <vector>

#include "media/color.h"
#include "media/rect.h"
#include "media/surface.h"
#include "media/vec2.h"

namespace media::draw {

// All drawing writes colour and alpha without blending: a transparent colour erases.

// Filled polygon through real-valued points (even-odd rule, pixel centres).
void polygon(Surface& surface, Color color, const std::vector<Vec2>& points);
// Circle around `center`; width 0 fills it, width > 0 draws a ring that wide, inward.
void circle(Surface& surface, Color color, Vec2 center, double radius, int width = 0);
// Rectangle, filled (width 0) or outlined.
void rect(Surface& surface, Color color, const Rect& area, int width = 0);

}  // namespace media::draw
