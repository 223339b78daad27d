#pragma once
#include "media/color.h"
#include "media/vec2.h"

// One particle of a burst, in the coordinates of the burst's own picture.
struct Particle {
  media::Vec2 pos;
  media::Vec2 vel;   // pixels per frame
  double radius = 0.0;
  media::Color color_start;  // unused by the dust puff
  media::Color color_end;
  int life = 0;      // frames left
  int max_life = 0;
};
