#pragma once
#include <string>

#include "mixins/movable_mixin.h"

// Places a new sprite just outside a random screen edge, moving inward at a
// random speed scaled by the current speed multiplier.
class RandomSpawnerMixin : public MovableMixin {
 public:
  RandomSpawnerMixin(int screen_width, int screen_height, const std::string& image_path);
};
