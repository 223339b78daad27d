#pragma once
#include "dwarfs/base_dwarf.h"
#include "media/sound.h"

// Three lives; while it has any left it bounces off the screen edges instead
// of flying out.
class BouncyDwarf : public BaseDwarf {
 public:
  BouncyDwarf(int screen_width, int screen_height);

  // Moves (and may leave, when one step carries it wholly off screen), then
  // clamps to each edge it crossed and turns that speed round.
  void update(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "BouncyDwarf"; }

  media::Sound bounce_sound;
};
