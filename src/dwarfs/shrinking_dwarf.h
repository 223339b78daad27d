#pragma once
#include "dwarfs/base_dwarf.h"
#include "media/surface.h"

// Loses a thousandth of its size each frame (one pixel per side) until it is
// 21 pixels across.
class ShrinkingDwarf : public BaseDwarf {
 public:
  ShrinkingDwarf(int screen_width, int screen_height);

  void update(const sprite::UpdateArgs& args = {}) override;
  // One shrinking step.
  void special_ability(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "ShrinkingDwarf"; }

  double shrink_rate = 0.999;
  // Every smaller picture is made from this, never from the last one.
  media::Surface original_image;
};
