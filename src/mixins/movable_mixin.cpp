/*
 * Moves a sprite by its speed on each update, and adds pushes to that speed, scaled by the shared
 * speed_multiplier.
 */
#include "mixins/movable_mixin.h"

MovableMixin::MovableMixin(int screen_width, int screen_height, const std::string& image_path)
    : BaseEntity(screen_width, screen_height, image_path) {
  speed_x = 0.0;
  speed_y = 0.0;
}

void MovableMixin::update_position() {
  rect.set_x(rect.x + speed_x);
  rect.set_y(rect.y + speed_y);
}

void MovableMixin::apply_force(double force_x, double force_y, double multiplier) {
  // For example, a force of 2 with multiplier 1.5 and speed_multiplier 2 adds 6.
  speed_x = speed_x + (force_x * multiplier) * speed_multiplier;
  speed_y = speed_y + (force_y * multiplier) * speed_multiplier;
}
