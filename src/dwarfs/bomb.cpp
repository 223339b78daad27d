/*
 * Builds the falling bomb. Its picture is scaled a second time from the store's sprite picture, it
 * falls at its own fixed speed and not by the shared dwarf motion, and any hit makes it explode
 * into the group passed in.
 */
#include "dwarfs/bomb.h"

#include <memory>

#include "effects/explosion.h"
#include "random.h"
#include "settings.h"

SharedPicture Bomb::bomb_picture() {
  // Example: a UI_SCALE of 1.5 gives a 150 x 150 picture.
  const int size = static_cast<int>(100 * settings::UI_SCALE);
  // Scaled from the sprite-sized picture, not the file, as its pixels show.
  return AssetStore::shared().smoothscaled(sprite_picture("assets/bomb.png"), size, size);
}

Bomb::Bomb(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/bomb.png") {
  image = bomb_picture()->copy();
  // The rectangle is taken from the new picture, so its size matches the rescaled bomb.
  rect = image.get_rect();
  // The fall speed ignores the speed multiplier.
  speed_y = static_cast<double>(random_gen::randint(3, 6));
  speed_x = 0.0;
  play_hit_sound = false;
  explosion_sound.emplace(AssetStore::shared().sound("assets/bomb-explosion.mp3"));
}

// The punch speeds are ignored, and no life is taken: any hit explodes it.
void Bomb::hit(double, double, sprite::LayeredGroup* group) { explode(group); }

void Bomb::update(const sprite::UpdateArgs&) {
  rect.set_y(rect.y + speed_y);
  // Example: on a screen 720 px high, the bomb is removed in the first frame its top passes 720.
  if (rect.top() > screen_height) kill();
}

void Bomb::explode(sprite::LayeredGroup* group) {
  explosion_sound->play();
  const auto [cx, cy] = rect.center();
  auto explosion = std::make_shared<Explosion>(std::pair<double, double>(cx, cy));
  explosion->_layer = 2;
  // With a null or empty group no explosion is added, but the sound still plays and the bomb is
  // still removed.
  if (group && !group->empty()) group->add(explosion);
  kill();
}
