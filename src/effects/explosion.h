#pragma once
#include <utility>
#include <vector>

#include "effects/particle.h"
#include "effects/tinted_particle_pictures.h"
#include "hittable_sprite.h"

// A burst of yellow-to-red sparks that shrink but never fade. Removes itself
// once its last particle is gone.
class Explosion : public HittableSprite {
 public:
  explicit Explosion(std::pair<double, double> center, double scale = 1.0);

  void create_particles();
  bool can_be_hit() override { return false; }
  void update(const sprite::UpdateArgs& args = {}) override;

  std::pair<double, double> center;
  std::vector<Particle> particles;
  int max_radius = 0;

 private:
  TintedParticlePictures pictures_;
  double size_factor() const { return max_radius / 300.0; }
};
