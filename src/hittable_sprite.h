#pragma once
#include "sprite/group.h"
#include "sprite/sprite.h"

// What the hit test asks of every sprite in the play group. Effects and trails
// answer false and ignore hits; dwarfs and bombs override both.
class HittableSprite : public sprite::Sprite {
 public:
  virtual bool can_be_hit() { return false; }
  // Class name of the sprite, for logs.
  virtual const char* kind_name() const { return "HittableSprite"; }
  virtual void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group) {
    (void)punch_vx;
    (void)punch_vy;
    (void)group;
  }
};
