#pragma once
#include <utility>

#include "dwarfs/base_dwarf.h"
#include "media/sound.h"
#include "media/surface.h"

// Flies faster, loops along its course in a widening spiral, spins its
// picture and laughs once when it first comes into view.
class JokerDwarf : public BaseDwarf {
 public:
  static constexpr double speed_boost = 1.8;

  JokerDwarf(int screen_width, int screen_height);

  void update(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "JokerDwarf"; }

  double spiral_angle = 0.0;  // radians
  double spiral_angular_speed = 0.15;
  double spiral_radius = 0.0;
  double spiral_radius_growth = 0.9;
  // The exact offset of the previous frame; steps are measured from it, not
  // from where the cut-down rectangle went.
  std::pair<double, double> _prev_offset{0.0, 0.0};
  int rotation_angle = 0;  // degrees
  int rotation_speed = 5;
  // Every turned picture shows this, so turning never blurs it further.
  media::Surface original_image;
  media::Sound laugh_sound;
  bool _played_appear_sound = false;
  bool _was_offscreen = true;

 private:
  static double start_angle();

  // The store's picture that original_image copies: turned pictures are made
  // from it once, for every joker, as the spin steps through the same angles.
  SharedPicture turn_source_;
};
