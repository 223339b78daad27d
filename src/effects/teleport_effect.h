#pragma once
#include <utility>
#include <vector>

#include "effects/frame_picture_cache.h"
#include "effects/particle.h"
#include "hittable_sprite.h"

// Violet-to-blue stars that fade: drawn inward from a ring when a sprite
// vanishes, outward from near the centre (`reverse`) when it reappears.
class TeleportEffect : public HittableSprite {
 public:
  explicit TeleportEffect(std::pair<double, double> center, bool reverse = false);

  void create_particles();
  bool can_be_hit() override { return false; }
  void update(const sprite::UpdateArgs& args = {}) override;

  std::pair<double, double> center;
  std::vector<Particle> particles;
  int max_radius = 0;
  bool reverse = false;

 private:
  media::Surface tint_scratch_;  // reused by every particle of every frame
  FramePictureCache pictures_;
};
