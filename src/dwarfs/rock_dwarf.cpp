/*
 * Turns the rock dwarf into a stone when it is hit well inside the screen, and handles later hits
 * on the stone. Each of those costs a life, raises dust on layer 2 and plays a punch sound. The
 * last one plays the breaking sound instead and removes the stone.
 */
#include "dwarfs/rock_dwarf.h"

#include <memory>
#include <utility>

#include "effects/dust_effect.h"
#include "media/time.h"

SharedPicture RockDwarf::stone_picture(int width, int height) {
  AssetStore& store = AssetStore::shared();
  // The store's full stone picture is scaled plainly, not smoothly as the bomb's is.
  return store.scaled(store.picture("assets/rock.png"), width, height);
}

RockDwarf::RockDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/rock_dwarf.png"),
      rock_punch_sound(AssetStore::shared().sound("assets/rock-punch.mp3")),
      rock_destroy_sound(AssetStore::shared().sound("assets/rock-destroy.mp3")) {
  life = 5;
}

// hit checks this before either branch, so a hit on a stone is refused exactly when a hit on the
// dwarf would be.
bool RockDwarf::can_be_hit() { return HitableMixin::can_be_hit(); }

void RockDwarf::hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group) {
  if (!can_be_hit()) return;
  if (is_rock) {
    hit_stone(group);
    return;
  }
  BaseDwarf::hit(punch_vx, punch_vy, group);
  // The push only changed the speeds, so this is where the hit landed.
  const bool is_in_safe_area =
      rect.left() >= SAFE_MARGIN && rect.right() <= screen_width - SAFE_MARGIN &&
      rect.top() >= SAFE_MARGIN && rect.bottom() <= screen_height - SAFE_MARGIN;
  // A hit that took the last life leaves it a dwarf; only a living dwarf turns, keeping its
  // rectangle and stopping dead.
  if (alive() && is_in_safe_area) {
    is_rock = true;
    rock_image = AssetStore::shared().picture("assets/rock.png");
    image = stone_picture(rect.width(), rect.height())->copy();
    speed_x = 0.0;
    speed_y = 0.0;
  }
}

void RockDwarf::hit_stone(sprite::LayeredGroup* group) {
  life -= 1;
  last_hit_time = media::time::get_ticks();
  // Any group will do here, even an empty one.
  if (group != nullptr) {
    // Dust grows with damage: 4 lives left gives 1.5 times the size, 1 life left gives 3 times.
    const double size_multiplier = 1 + (5 - life) * 0.5;
    const auto [cx, cy] = rect.center();
    auto dust = std::make_shared<DustEffect>(std::pair<double, double>(cx, cy), size_multiplier);
    dust->_layer = 2;
    group->add(dust);
  }
  if (life <= 0) {
    rock_destroy_sound.play();
    kill();
  } else {
    rock_punch_sound.play();
  }
}

void RockDwarf::update(const sprite::UpdateArgs& args) {
  if (!is_rock) BaseDwarf::update(args);
}
