#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "effects/frame_picture_cache.h"
#include "effects/particle.h"
#include "hittable_sprite.h"

// A puff of brown dust that fades out. Removes itself once its last particle is gone.
class DustEffect : public HittableSprite {
 public:
  explicit DustEffect(std::pair<double, double> center, double size_multiplier = 1.0);

  void create_particles();
  bool can_be_hit() override { return false; }
  void update(const sprite::UpdateArgs& args = {}) override;

  std::pair<double, double> center;
  double size_multiplier = 1.0;
  std::vector<Particle> particles;
  int max_radius = 0;

 private:
  // Kept while the shared dust picture stays the same one: a radius is scaled
  // once, not once per frame, and a replaced picture shows on the next frame.
  FramePictureCache pictures_;
  std::uint64_t pictures_source_ = 0;  // identity of the picture they were made from
};
