#pragma once
#include <memory>
#include <string>

#include "media/sound.h"
#include "mixins/mixins.h"

// What every dwarf kind shares: layer 1, the hit reaction (a life, the shared
// hit sound, a push) and the step per frame (move, leave once off screen).
class BaseDwarf : public HitableMixin {
 public:
  static constexpr double PUNCH_FORCE_MULTIPLIER = 0.5;
  // The shared hit sound: taken from the asset store by the first dwarf or
  // bomb built and kept for the whole run. The holder is never destroyed, so
  // the sound never outlives the media layer's own tables during exit.
  static std::unique_ptr<media::Sound>& hit_sound();

  BaseDwarf(int screen_width, int screen_height, const std::string& image_path);

  void hit(double punch_vx, double punch_vy, sprite::LayeredGroup* group = nullptr) override;
  void update(const sprite::UpdateArgs& args = {}) override;
  virtual void special_ability(const sprite::UpdateArgs& args = {});
  const char* kind_name() const override { return "BaseDwarf"; }

  bool play_hit_sound = true;
};
