#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "hittable_sprite.h"
#include "media/color.h"
#include "media/rect.h"
#include "media/sound.h"
#include "media/vec2.h"
#include "pose.h"

// A full-screen transparent picture that a unicorn paints rainbow bands on.
// The player wipes it off; left alone for `lifetime` ms it erases itself one
// segment per frame and then leaves its groups.
class RainbowTrail : public HittableSprite {
 public:
  using Segment = std::pair<media::Vec2, media::Vec2>;

  // Red, orange, yellow, green, blue, indigo, violet; one stripe each.
  static const std::array<media::Color, 7> COLORS;
  // The squeak set shared by all trails: absent until the first trail loads it.
  // Kept until the process ends and never destroyed, so no squeak is freed
  // during exit after the mixer is gone.
  static std::optional<std::vector<media::Sound>>& sounds();
  static void load_sounds();

  RainbowTrail(int screen_width, int screen_height);

  void add_segment(media::Vec2 start_pos, media::Vec2 end_pos);
  void _erase_segment(media::Vec2 start_pos, media::Vec2 end_pos);
  void update(const sprite::UpdateArgs& args = {}) override;
  bool can_be_hit() override { return false; }
  // Clears the square and squeaks, at most once per `sound_cooldown` ms.
  void wash(const media::Rect& wash_rect);
  // Fades out whatever still plays on the channel of the last squeak.
  void stop_washing_sound();

  std::uint32_t last_update_time = 0;
  std::uint32_t lifetime = 10000;
  std::vector<Segment> segments;
  bool is_shrinking = false;
  std::uint32_t last_sound_play_time = 0;
  std::uint32_t sound_cooldown = 200;
  std::optional<media::Channel> wash_channel;
};

// Posts one `rainbow_wash_event` for every trail in `sprites` and body part
// whose square (moved inside the trail, not clipped) covers a painted pixel,
// with the attributes "trail_instance" (std::shared_ptr<RainbowTrail>) and
// "wash_rect" (media::Rect).
void check_rainbow_wash(sprite::LayeredGroup& sprites, const BodyPartMetrics& body_part_metrics,
                        std::uint32_t rainbow_wash_event);
