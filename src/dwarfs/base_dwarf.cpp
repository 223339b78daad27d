/*
 * Gives every dwarf kind its layer, the shared hit sound and the common hit and frame steps, which
 * the kinds call or override.
 */
#include "dwarfs/base_dwarf.h"

#include "asset_store.h"

std::unique_ptr<media::Sound>& BaseDwarf::hit_sound() {
  // The holder is made with new and never freed, so every call returns the same one.
  static auto* holder = new std::unique_ptr<media::Sound>();
  return *holder;
}

BaseDwarf::BaseDwarf(int screen_width, int screen_height, const std::string& image_path)
    : HitableMixin(screen_width, screen_height, image_path, 1) {
  _layer = 1;
  auto& shared_sound = hit_sound();
  if (!shared_sound) {
    shared_sound = std::make_unique<media::Sound>(AssetStore::shared().sound("assets/dwarf.mp3"));
  }
}

void BaseDwarf::hit(double punch_vx, double punch_vy, sprite::LayeredGroup*) {
  // A hit that take_damage refuses does nothing: no sound and no push.
  if (!take_damage()) return;
  if (play_hit_sound && hit_sound()) hit_sound()->play();
  apply_force(punch_vx, punch_vy, PUNCH_FORCE_MULTIPLIER);
}

void BaseDwarf::update(const sprite::UpdateArgs&) {
  update_position();
  if (is_offscreen()) kill();
}

void BaseDwarf::special_ability(const sprite::UpdateArgs&) {}
