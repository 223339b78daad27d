#pragma once
#include <cstdint>

#include "dwarfs/base_dwarf.h"
#include "media/sound.h"

// Drops a bomb about once a second and blows up at the first touch. However
// it goes, hit or off screen, it leaves a large explosion where it was.
class ExplodingDwarf : public BaseDwarf {
 public:
  static constexpr double EXPLOSION_SCALE = 1.5;

  ExplodingDwarf(int screen_width, int screen_height);

  // No cool-down: the first touch always counts.
  bool can_be_hit() override { return true; }
  void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group = nullptr) override;
  void update(const sprite::UpdateArgs& args = {}) override;
  // Throws one bomb, centred under the dwarf, into a non-empty group.
  void special_ability(const sprite::UpdateArgs& args = {}) override;
  // Every removal, the base update's included, leaves an explosion in each
  // group that held the dwarf.
  void kill() override;
  const char* kind_name() const override { return "ExplodingDwarf"; }

  media::Sound explosion_sound;
  int bomb_throw_cooldown = 1000;
  // 0 before the first bomb, so the first update throws one.
  std::int64_t last_bomb_throw = 0;
};
