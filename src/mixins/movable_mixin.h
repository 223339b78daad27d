#pragma once
#include <string>

#include "base_entity.h"

// A speed per axis, one step per frame, and pushes.
class MovableMixin : public BaseEntity {
 public:
  // Scales spawn speeds and every push; one value for the whole run, raised by
  // the play scene as the score grows and never reset.
  static inline double speed_multiplier = 1.0;

  MovableMixin(int screen_width, int screen_height, const std::string& image_path);

  // The rectangle keeps whole numbers, so the fraction of a speed is lost on
  // every step.
  void update_position();
  void apply_force(double force_x, double force_y, double multiplier = 1.0);

  double speed_x = 0.0;
  double speed_y = 0.0;
};
