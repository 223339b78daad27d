/*
 * Makes the dwarf that throws bombs on a timer from its frame step and turns every removal, by hit
 * or by leaving the screen, into a large explosion in each group holding it.
 */
#include "dwarfs/exploding_dwarf.h"

#include <memory>
#include <utility>

#include "asset_store.h"
#include "dwarfs/bomb.h"
#include "effects/explosion.h"
#include "media/time.h"

ExplodingDwarf::ExplodingDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/exploding_dwarf.png"),
      explosion_sound(AssetStore::shared().sound("assets/exploding_dwarf-explosion.mp3")) {
  play_hit_sound = false;
}

void ExplodingDwarf::hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group) {
  // Whether or not the base hit took a life, the explosion sound plays and the dwarf is removed.
  BaseDwarf::hit(punch_vx, punch_vy, group);
  explosion_sound.play();
  kill();
}

void ExplodingDwarf::update(const sprite::UpdateArgs& args) {
  BaseDwarf::update(args);
  // A bomb due in the frame it left the screen is still thrown.
  const std::int64_t now = media::time::get_ticks();
  // Example: after a throw at 5000 ms with the 1000 ms cool-down, the next bomb comes at 5001 ms
  // or later.
  if (now - last_bomb_throw > bomb_throw_cooldown) {
    last_bomb_throw = now;
    special_ability(args);
  }
}

void ExplodingDwarf::special_ability(const sprite::UpdateArgs& args) {
  auto bomb = std::make_shared<Bomb>(screen_width, screen_height);
  bomb->rect.set_centerx(rect.centerx());
  bomb->rect.set_bottom(rect.bottom());
  if (args.group != nullptr && !args.group->empty()) args.group->add(bomb);
}

void ExplodingDwarf::kill() {
  const auto [cx, cy] = rect.center();
  // groups() is read before BaseDwarf::kill runs, while it still lists the groups the dwarf is in.
  for (sprite::Group* group : groups()) {
    auto explosion =
        std::make_shared<Explosion>(std::pair<double, double>(cx, cy), EXPLOSION_SCALE);
    explosion->_layer = 2;
    group->add(explosion);
  }
  BaseDwarf::kill();
}
