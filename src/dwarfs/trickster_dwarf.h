#pragma once
#include <cstdint>
#include <utility>

#include "dwarfs/base_dwarf.h"
#include "media/sound.h"

// Every 2 to 5 seconds vanishes where it is, stays invisible and still for a
// little over half a second, then reappears somewhere wholly on screen. It can
// still be hit where it vanished.
class TricksterDwarf : public BaseDwarf {
 public:
  static constexpr int INVISIBLE_MS = 500;

  TricksterDwarf(int screen_width, int screen_height);

  // Moves (and may leave) only while visible; the teleport step every frame.
  void update(const sprite::UpdateArgs& args = {}) override;
  // Starts a teleport once the cool-down has run out, ends one after
  // INVISIBLE_MS.
  void special_ability(const sprite::UpdateArgs& args = {}) override;
  void reappear(sprite::LayeredGroup* group = nullptr);
  const char* kind_name() const override { return "TricksterDwarf"; }

  // Counted from the start of one vanishing to the next.
  int teleport_cooldown = 0;
  std::int64_t last_teleport = 0;
  media::Sound teleport_sound;
  bool is_teleporting = false;
  std::int64_t teleport_timer = 0;
  std::pair<int, int> reappear_pos{0, 0};  // top-left corner

 private:
  static int draw_cooldown();
};
