#include "dwarfs/bouncy_dwarf.h"

#include "asset_store.h"

BouncyDwarf::BouncyDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/bouncy_dwarf.png"),
      bounce_sound(AssetStore::shared().sound("assets/bouncy_dwarf-bounce.mp3")) {
  life = 3;
}

void BouncyDwarf::update(const sprite::UpdateArgs&) {
  BaseDwarf::update();
  // Runs even when the base update just removed it: the clamp does not bring
  // it back into the group.
  if (life <= 0) return;
  bool bounced = false;
  if (rect.left() < 0) {
    rect.set_left(0);
    speed_x *= -1;
    bounced = true;
  } else if (rect.right() > screen_width) {
    rect.set_right(screen_width);
    speed_x *= -1;
    bounced = true;
  }
  if (rect.top() < 0) {
    rect.set_top(0);
    speed_y *= -1;
    bounced = true;
  } else if (rect.bottom() > screen_height) {
    rect.set_bottom(screen_height);
    speed_y *= -1;
    bounced = true;
  }
  // One sound for a corner, not two.
  if (bounced) bounce_sound.play();
}
