#pragma once
#include <gtest/gtest.h>

#include "media/surface.h"
#include "particle_generator.h"
#include "random.h"
#include "settings.h"

// Sets UI_SCALE for one test and puts the old value back.
class UiScaleGuard {
 public:
  explicit UiScaleGuard(double scale) : old_(settings::UI_SCALE) { settings::UI_SCALE = scale; }
  ~UiScaleGuard() { settings::UI_SCALE = old_; }
  UiScaleGuard(const UiScaleGuard&) = delete;
  UiScaleGuard& operator=(const UiScaleGuard&) = delete;

 private:
  double old_;
};

// The particle pictures as the game makes them at start-up, and a seeded generator.
class BurstTest : public testing::Test {
 protected:
  void SetUp() override {
    create_particle_image();
    create_teleport_particle_image();
    create_dust_particle_image(32);
    random_gen::seed(1234);
  }
  UiScaleGuard ui_scale_{1.0};
};

inline bool fully_transparent(const media::Surface& s) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.get_at(x, y).a != 0) return false;
  return true;
}

inline bool same_pixels(const media::Surface& a, const media::Surface& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.get_at(x, y) == b.get_at(x, y))) return false;
  return true;
}
