#include "dwarfs/joker_dwarf.h"

#include <cmath>
#include <numbers>

#include "asset_store.h"
#include "media/time.h"

// The start angle comes from the clock so jokers do not all loop alike.
double JokerDwarf::start_angle() {
  return static_cast<double>(media::time::get_ticks() % 360) * std::numbers::pi / 180.0;
}

// Members are built in the order they are declared (the compiler warns when
// this list differs), so the clock is read before the laugh is taken.
JokerDwarf::JokerDwarf(int screen_width, int screen_height)
    : BaseDwarf(screen_width, screen_height, "assets/joker_dwarf.png"),
      spiral_angle(start_angle()),
      original_image(image.copy()),
      // The asset's name is spelled so.
      laugh_sound(AssetStore::shared().sound("assets/joker_dwarf-laught.mp3")),
      turn_source_(sprite_picture("assets/joker_dwarf.png")) {
  speed_x *= speed_boost;
  speed_y *= speed_boost;
}

void JokerDwarf::update(const sprite::UpdateArgs& args) {
  BaseDwarf::update(args);

  spiral_angle += spiral_angular_speed;
  spiral_radius += spiral_radius_growth;
  const double offset_x = spiral_radius * std::cos(spiral_angle);
  const double offset_y = spiral_radius * std::sin(spiral_angle);
  const double dx = offset_x - _prev_offset.first;
  const double dy = offset_y - _prev_offset.second;
  _prev_offset = {offset_x, offset_y};
  // Sub-pixel steps are dropped for good, so the path is only roughly a spiral.
  rect.set_x(rect.x + static_cast<int>(dx));
  rect.set_y(rect.y + static_cast<int>(dy));

  rotation_angle = (rotation_angle + rotation_speed) % 360;
  const auto [cx, cy] = rect.center();
  image = AssetStore::shared().turned_pictures().get(turn_source_, rotation_angle).copy();
  rect = image.get_rect_center(cx, cy);

  const bool current_offscreen = is_offscreen();
  if (!_played_appear_sound && _was_offscreen && !current_offscreen) {
    laugh_sound.play();
    _played_appear_sound = true;
  }
  _was_offscreen = current_offscreen;
}
