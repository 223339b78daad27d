/*
 * Builds the dwarf and bomb sprites from the store's shared square picture. Each sprite takes a
 * private copy, so drawing on one sprite never changes the shared picture.
 */
#include "base_entity.h"

#include "settings.h"

// The cast cuts toward zero: a UI_SCALE of 1.5 gives 300, and 0.333 gives 66.
int BaseEntity::sprite_side() { return static_cast<int>(200 * settings::UI_SCALE); }

SharedPicture BaseEntity::sprite_picture(const std::string& image_path) {
  AssetStore& store = AssetStore::shared();
  const int side = sprite_side();
  return store.smoothscaled(store.picture(image_path), side, side);
}

BaseEntity::BaseEntity(int screen_width_, int screen_height_, const std::string& image_path)
    : screen_width(screen_width_), screen_height(screen_height_) {
  image = sprite_picture(image_path)->copy();
  rect = image.get_rect();
}

bool BaseEntity::is_offscreen() const {
  return rect.right() < 0 || rect.left() > screen_width || rect.bottom() < 0 ||
         rect.top() > screen_height;
}

void BaseEntity::update(const sprite::UpdateArgs&) {}
