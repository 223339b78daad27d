#pragma once
#include <string>

#include "asset_store.h"
#include "hittable_sprite.h"

// The sprite base of every dwarf and bomb: its picture, rectangle and the
// logical screen size it moves on.
class BaseEntity : public HittableSprite {
 public:
  // Loads `image_path` from the assets folder and stretches it to a square of
  // 200 x UI_SCALE pixels at (0, 0), whatever its own aspect ratio.
  BaseEntity(int screen_width, int screen_height, const std::string& image_path);

  // Side of the square sprite picture: 200 x UI_SCALE, cut to a whole number.
  static int sprite_side();
  // The store's copy of `image_path` at that size; each sprite draws a copy of it.
  static SharedPicture sprite_picture(const std::string& image_path);

  // Whether the rectangle lies wholly beyond one edge; touching it from outside
  // (where the spawner puts new sprites) is not enough.
  bool is_offscreen() const;
  void update(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "BaseEntity"; }

  int screen_width;
  int screen_height;
};
