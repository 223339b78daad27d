#pragma once
#include <optional>

#include "dwarfs/base_dwarf.h"

// Dropped by the bomb-throwing dwarf: falls straight down, can be hit in any
// frame and explodes when hit. Never spawned on its own.
class Bomb : public BaseDwarf {
 public:
  // Placed at (0, 0); the thrower moves it into place.
  Bomb(int screen_width, int screen_height);

  // The bomb's picture: the sprite picture scaled again to 100 x UI_SCALE.
  static SharedPicture bomb_picture();

  bool can_be_hit() override { return true; }
  void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group = nullptr) override;
  // Falls; gone without a sound once its top passes the bottom edge.
  void update(const sprite::UpdateArgs& args = {}) override;
  // Sound, an explosion on layer 2 (only into a non-empty group), then removal.
  void explode(sprite::LayeredGroup* group = nullptr);
  const char* kind_name() const override { return "Bomb"; }

  std::optional<media::Sound> explosion_sound;
};
