/*
 * Gives a sprite lives and a cool-down: take_damage accepts a hit only when can_be_hit allows it,
 * then restarts the cool-down and subtracts.
 */
#include "mixins/hitable_mixin.h"

#include "media/time.h"

HitableMixin::HitableMixin(int screen_width, int screen_height, const std::string& image_path,
                           int life_, int hit_cooldown_)
    : RandomSpawnerMixin(screen_width, screen_height, image_path) {
  life = life_;
  hit_cooldown = hit_cooldown_;
  last_hit_time = 0;
}

bool HitableMixin::can_be_hit() {
  const std::int64_t now = media::time::get_ticks();
  // A strict comparison: with the last hit at 1000 and a cool-down of 500, a hit is refused at
  // 1500 and accepted at 1501.
  return now - last_hit_time > hit_cooldown;
}

bool HitableMixin::take_damage(int amount) {
  if (!can_be_hit()) return false;
  last_hit_time = media::time::get_ticks();
  life -= amount;
  return true;
}
