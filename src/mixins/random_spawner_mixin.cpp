/*
 * Places a new sprite just outside a randomly chosen screen edge and aims it inward. Both speeds
 * are scaled by the speed_multiplier in force when the sprite is made.
 */
#include "mixins/random_spawner_mixin.h"

#include <vector>

#include "random.h"

RandomSpawnerMixin::RandomSpawnerMixin(int screen_width, int screen_height,
                                       const std::string& image_path)
    : MovableMixin(screen_width, screen_height, image_path) {
  static const std::vector<std::string> sides = {"top", "bottom", "left", "right"};
  const int w = rect.w, h = rect.h;
  const int sw = this->screen_width, sh = this->screen_height;
  // Read once here, so a later raise of the multiplier leaves this sprite's starting speed as it
  // is.
  const double m = speed_multiplier;
  // Draw order matters for repeatable runs: side, coordinate, speed_x, speed_y.
  const std::string& side = random_gen::choice(sides);
  if (side == "top" || side == "bottom") {
    rect.set_x(static_cast<double>(random_gen::randint(0, sw - w)));
    // From the top, the sprite starts its own height above the screen, so it is wholly hidden.
    // From the bottom, it starts at row sh, just below the screen.
    rect.set_y(side == "top" ? -h : sh);
    speed_x = static_cast<double>(random_gen::randint(-4, 4)) * m;
    // The inward speed comes from 2 to 6, negated for the bottom. For example, 4 with m at 1.5
    // gives 6.
    speed_y = (side == "top" ? static_cast<double>(random_gen::randint(2, 6))
                             : static_cast<double>(random_gen::randint(-6, -2))) *
              m;
  } else {
    rect.set_x(side == "left" ? -w : sw);
    rect.set_y(static_cast<double>(random_gen::randint(0, sh - h)));
    speed_x = (side == "left" ? static_cast<double>(random_gen::randint(2, 6))
                              : static_cast<double>(random_gen::randint(-6, -2))) *
              m;
    speed_y = static_cast<double>(random_gen::randint(-4, 4)) * m;
  }
}
