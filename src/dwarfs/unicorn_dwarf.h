#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "dwarfs/base_dwarf.h"
#include "media/sound.h"
#include "media/vec2.h"

class RainbowTrail;

// Snorts when spawned. Only its first hit counts: it whinnies, is thrown
// upward and from then on paints a rainbow behind itself until it has left.
class UnicornDwarf : public BaseDwarf {
 public:
  UnicornDwarf(int screen_width, int screen_height);

  void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group = nullptr) override;
  // Also paints in the frame it leaves the screen, so the trail reaches its end.
  void update(const sprite::UpdateArgs& args = {}) override;
  const char* kind_name() const override { return "UnicornDwarf"; }

  bool is_hit = false;
  // Centre at the end of the last segment (or at the hit, before the first).
  std::optional<media::Vec2> last_pos;
  // Kept after the trail has left the play group.
  std::shared_ptr<RainbowTrail> rainbow_trail;
  media::Sound snort_sound;
  std::vector<media::Sound> whinny_sounds;

 private:
  media::Vec2 center_vec() const;
};
