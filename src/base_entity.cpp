#include "base_entity.h"

#include "media/transform.h"
#include "settings.h"
#include "utils.h"

BaseEntity::BaseEntity(int screen_width_, int screen_height_, const std::string& image_path)
    : screen_width(screen_width_), screen_height(screen_height_) {
  media::Surface original = media::Surface::load(get_asset_path(image_path));
  const int base_size = static_cast<int>(200 * settings::UI_SCALE);
  image = media::transform::smoothscale(original, base_size, base_size);
  rect = image.get_rect();
}

bool BaseEntity::is_offscreen() const {
  return rect.right() < 0 || rect.left() > screen_width || rect.bottom() < 0 ||
         rect.top() > screen_height;
}

void BaseEntity::update(const sprite::UpdateArgs&) {}
