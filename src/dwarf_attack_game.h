#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/clock.h"
#include "media/color.h"
#include "media/event.h"
#include "media/font.h"
#include "media/surface.h"
#include "pose.h"
#include "sprite/group.h"

class RainbowTrail;

// The play scene: spawns a dwarf every second, runs the hit and wipe tests on
// the tracked body, speeds the game up as the score grows and draws the
// read-outs over the camera picture.
class DwarfAttackGame {
 public:
  static constexpr std::uint32_t SPAWN_DWARF_EVENT = media::event::USEREVENT + 1;
  static constexpr std::uint32_t RAINBOW_WASH_EVENT = media::event::USEREVENT + 2;
  static constexpr media::Color BLACK{0, 0, 0};

  // Starts the repeating spawn timer (first spawn 1000 ms from now).
  DwarfAttackGame(media::Surface& screen, Pose& pose, media::Clock& clock, int screen_width,
                  int screen_height);
  DwarfAttackGame(const DwarfAttackGame&) = delete;
  DwarfAttackGame& operator=(const DwarfAttackGame&) = delete;

  // The events read in this pass, in queue order.
  void handle_events(const std::vector<media::event::Event>& events);
  void update();
  void draw();

  // The read-out texts: "Speed: 100%" (cut, never rounded up), "FPS: 60.0".
  static std::string speed_text(double speed_multiplier);
  static std::string fps_text(double fps);

  media::Surface& screen;
  Pose& pose;
  media::Clock& clock;
  const int SCREEN_WIDTH;
  const int SCREEN_HEIGHT;
  int score = 0;
  media::Font font;
  media::Font stats_font;
  int last_speed_step = 0;
  // Last wipe time of each trail, in the order the entries were made.
  std::vector<std::pair<std::shared_ptr<RainbowTrail>, std::int64_t>> rainbow_wash_timers;
  sprite::LayeredGroup dwarfs;
  std::optional<BodyPartMetrics> body_part_metrics;
};
