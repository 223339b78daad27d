/*
 * Gives the unicorn dwarf its sounds and its rainbow trail. The constructor plays the snort at
 * once and loads two whinnies. The first hit whinnies, applies the base hit plus an extra upward
 * force and creates a trail in the given group. From then on, update feeds the trail one segment
 * per frame between successive centres.
 */
#include "dwarfs/unicorn_dwarf.h"

#include "asset_store.h"
#include "effects/rainbow_trail.h"
#include "random.h"

UnicornDwarf::UnicornDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/unicorn_dwarf.png"),
      snort_sound(AssetStore::shared().sound("assets/unicorn_dwarf-snort.mp3")) {
  snort_sound.play();
  whinny_sounds.push_back(AssetStore::shared().sound("assets/unicorn_dwarf-whinny1.mp3"));
  whinny_sounds.push_back(AssetStore::shared().sound("assets/unicorn_dwarf-whinny2.mp3"));
}

media::Vec2 UnicornDwarf::center_vec() const {
  const auto [cx, cy] = rect.center();
  return {static_cast<double>(cx), static_cast<double>(cy)};
}

void UnicornDwarf::hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group) {
  // Later touches change nothing, and do not restart the cool-down either.
  if (is_hit) return;
  random_gen::choice(whinny_sounds).play();
  BaseDwarf::hit(punch_vx, punch_vy, group);
  apply_force(0, -30, 1);
  is_hit = true;
  // Seeds last_pos so that the first segment after the hit starts at the centre where the dwarf
  // was struck.
  last_pos = center_vec();
  // Without a non-empty group no trail is made, and update then paints nothing because
  // rainbow_trail stays empty.
  if (group != nullptr && !group->empty()) {
    rainbow_trail = std::make_shared<RainbowTrail>(screen_width, screen_height);
    rainbow_trail->_layer = 0;
    group->add(rainbow_trail);
  }
}

void UnicornDwarf::update(const sprite::UpdateArgs& args) {
  BaseDwarf::update(args);
  if (!is_hit || !rainbow_trail) return;
  const media::Vec2 current = center_vec();
  // A frame without movement adds no segment.
  if (current != *last_pos) rainbow_trail->add_segment(*last_pos, current);
  last_pos = current;
}
