/*
 * Runs the trickster's teleport cycle on top of the base dwarf's movement. update moves the dwarf
 * only while it is visible, and it calls special_ability every frame. special_ability starts a
 * teleport once the random cool-down has passed since the last start: it hides the picture, picks
 * a landing spot and adds an inward burst. A later frame calls reappear after INVISIBLE_MS.
 * reappear moves the rect, restores alpha, draws a new cool-down and adds an outward burst, and
 * both steps play the same sound.
 */
#include "dwarfs/trickster_dwarf.h"

#include <memory>

#include "asset_store.h"
#include "effects/teleport_effect.h"
#include "media/time.h"
#include "random.h"

namespace {

// Bursts only show in a group that already holds something.
void add_burst(sprite::LayeredGroup* group, const media::Rect& rect, bool reverse) {
  const auto [cx, cy] = rect.center();
  // The centre is taken from the rect at call time. For the vanishing burst that is where the
  // dwarf stood; for the reappearing one it is the new spot, because reappear moves rect first.
  auto effect = std::make_shared<TeleportEffect>(std::pair<double, double>(cx, cy), reverse);
  effect->_layer = 2;
  if (group != nullptr && !group->empty()) group->add(effect);
}

}  // namespace

// A fresh draw for each teleport, so the gaps between vanishings vary within 2000 to 5000 ms.
int TricksterDwarf::draw_cooldown() { return static_cast<int>(random_gen::randint(2000, 5000)); }

TricksterDwarf::TricksterDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/trickster_dwarf.png"),
      teleport_cooldown(draw_cooldown()),
      last_teleport(media::time::get_ticks()),
      teleport_sound(AssetStore::shared().sound("assets/trickster_dwarf-teleport.mp3")) {}

void TricksterDwarf::update(const sprite::UpdateArgs& args) {
  if (!is_teleporting) BaseDwarf::update();
  // Also in the frame the base update removed it.
  special_ability(args);
}

void TricksterDwarf::special_ability(const sprite::UpdateArgs& args) {
  sprite::LayeredGroup* group = args.group;
  const std::int64_t now = media::time::get_ticks();
  // The test is strict, and last_teleport starts at construction. With a cool-down of 3000 and
  // last_teleport 1000, the earliest start is at tick 4001.
  if (!is_teleporting && now - last_teleport > teleport_cooldown) {
    last_teleport = now;
    is_teleporting = true;
    teleport_timer = now;
    add_burst(group, rect, false);
    teleport_sound.play();
    // Only the alpha hides the dwarf; rect stays where it vanished.
    image.set_alpha(0);
    // The range keeps the whole rect on screen: with a screen 800 wide and a rect 100 wide, x is
    // drawn from 0 up to 700.
    const int x = static_cast<int>(random_gen::randint(0, screen_width - rect.width()));
    const int y = static_cast<int>(random_gen::randint(0, screen_height - rect.height()));
    reappear_pos = {x, y};
  }
  // Never in the frame the teleport started.
  if (is_teleporting && now - teleport_timer > INVISIBLE_MS) reappear(group);
}

void TricksterDwarf::reappear(sprite::LayeredGroup* group) {
  is_teleporting = false;
  // The landing spot was chosen when the dwarf vanished, using the rect's size at that time.
  rect.set_topleft(reappear_pos.first, reappear_pos.second);
  image.set_alpha(255);
  teleport_cooldown = draw_cooldown();
  add_burst(group, rect, true);
  teleport_sound.play();
}
