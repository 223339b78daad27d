#pragma once
#include "media/surface.h"

namespace media::transform {

// Plain (nearest-neighbour) scaling to a size.
Surface scale(const Surface& src, int width, int height);
// Smooth (filtered) scaling to a size.
Surface smoothscale(const Surface& src, int width, int height);
// Turns counter-clockwise on screen by `degrees`; the result is enlarged to
// hold the whole turned picture, transparent around it.
Surface rotate(const Surface& src, double degrees);

}  // namespace media::transform
