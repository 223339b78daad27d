#pragma once
#include <cstdint>
#include <string>

#include "mixins/random_spawner_mixin.h"

// Lives and the hit cool-down: the receiving side of the hit test.
class HitableMixin : public RandomSpawnerMixin {
 public:
  HitableMixin(int screen_width, int screen_height, const std::string& image_path, int life = 1,
               int hit_cooldown = 500);

  // More than `hit_cooldown` ms since the last accepted hit.
  bool can_be_hit() override;
  // Takes `amount` lives if can_be_hit() (the most derived one) allows it.
  // Never removes the sprite, whatever `life` becomes.
  bool take_damage(int amount = 1);

  int life = 1;
  int hit_cooldown = 500;
  // Starts at 0, so a sprite made early in the run waits out the first cool-down.
  std::int64_t last_hit_time = 0;
};
