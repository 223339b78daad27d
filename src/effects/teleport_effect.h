#pragma once
#include <utility>
#include <vector>

#include "effects/particle.h"
#include "effects/tinted_particle_pictures.h"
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
  TintedParticlePictures pictures_;
};
