#pragma once
#include "dwarfs/base_dwarf.h"
#include "media/sound.h"
#include "media/surface.h"

// Five lives. Hit well inside the screen it turns to a motionless stone; each
// later hit raises dust that grows with the damage, and the last one breaks it.
class RockDwarf : public BaseDwarf {
 public:
  // Distance the rectangle must keep from every edge to turn to stone.
  static constexpr int SAFE_MARGIN = 50;

  RockDwarf(int screen_width, int screen_height);

  // The stone picture plainly scaled to the dwarf's size.
  static SharedPicture stone_picture(int width, int height);

  bool can_be_hit() override;
  void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group = nullptr) override;
  // A stone neither moves nor leaves for being off screen.
  void update(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "RockDwarf"; }

  bool is_rock = false;
  media::Sound rock_punch_sound;
  media::Sound rock_destroy_sound;
  // Taken from the asset store only when this dwarf turns.
  SharedPicture rock_image;

 private:
  void hit_stone(sprite::LayeredGroup* group);
};
