/*
 * Makes a dwarf that shrinks a little every frame. Each step scales the first picture, so repeated
 * scaling never compounds the blur.
 */
#include "dwarfs/shrinking_dwarf.h"

#include "media/transform.h"

ShrinkingDwarf::ShrinkingDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/shrinking_dwarf.png") {
  original_image = image.copy();
}

void ShrinkingDwarf::update(const sprite::UpdateArgs& args) {
  BaseDwarf::update(args);
  special_ability();
}

void ShrinkingDwarf::special_ability(const sprite::UpdateArgs&) {
  const auto [cx, cy] = rect.center();
  const int width = static_cast<int>(rect.width() * shrink_rate);
  const int height = static_cast<int>(rect.height() * shrink_rate);
  // 21 would give 20, so it settles at 21 and makes no more pictures.
  if (width > 20 && height > 20) {
    image = media::transform::scale(original_image, width, height);
    // The new rectangle keeps the old centre, so the dwarf shrinks in place.
    rect = image.get_rect_center(cx, cy);
  }
}
