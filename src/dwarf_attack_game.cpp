/*
 * Runs the play scene one frame at a time in three calls. handle_events turns timer events into
 * new dwarfs and records when each rainbow trail was last wiped. update drops stale wipe stamps,
 * runs the hit and wipe tests against the tracked pose and raises the shared speed multiplier.
 * draw paints the dwarfs, the body-part circles and the text read-outs. Score, the pose's last
 * metrics and the wipe stamps stay in members between these calls, so draw shows whatever update
 * last stored.
 */
#include "dwarf_attack_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dwarfs/dwarfs.h"
#include "effects/rainbow_trail.h"
#include "media/draw.h"
#include "media/time.h"
#include "random.h"
#include "settings.h"
#include "utils.h"

namespace {

// Font sizes follow the UI scale and are cut toward zero: 74 at scale 1.5 gives 111.
int scaled_font_size(int base) { return static_cast<int>(base * settings::UI_SCALE); }

// The parts are tested in this order, so a name holding both "hand" and "foot" would be drawn
// green.
media::Color body_part_color(const std::string& name) {
  if (name.find("hand") != std::string::npos) return {0, 255, 0};
  if (name.find("knee") != std::string::npos) return {165, 165, 0};
  if (name.find("foot") != std::string::npos) return {255, 0, 0};
  return {0, 0, 0};  // not a tracked part name; the tracker never sends one
}

}  // namespace

DwarfAttackGame::DwarfAttackGame(media::Surface& screen_, Pose& pose_, media::Clock& clock_,
                                 int screen_width, int screen_height)
    : screen(screen_),
      pose(pose_),
      clock(clock_),
      SCREEN_WIDTH(screen_width),
      SCREEN_HEIGHT(screen_height),
      score(0),
      font(get_asset_path("font.ttf"), scaled_font_size(74)),
      stats_font(get_asset_path("font.ttf"), scaled_font_size(36)),
      last_speed_step(0) {
  media::time::set_timer(SPAWN_DWARF_EVENT, 1000);
}

void DwarfAttackGame::handle_events(const std::vector<media::event::Event>& events) {
  for (const auto& event : events) {
    // Each spawn event adds one dwarf of a randomly chosen kind, built for this screen size.
    if (event.type == SPAWN_DWARF_EVENT) {
      const DwarfKind& kind = random_gen::choice(ALL_DWARFS);
      dwarfs.add(kind.make(SCREEN_WIDTH, SCREEN_HEIGHT));
    }
    if (event.type == RAINBOW_WASH_EVENT) {
      // A wipe event carries the trail itself and the rectangle to wash. The trail is washed at
      // once and keeps one stamp entry, so repeated wipes only move its time forward.
      const auto& trail = event.get<std::shared_ptr<RainbowTrail>>("trail_instance");
      trail->wash(event.get<media::Rect>("wash_rect"));
      const std::int64_t now = media::time::get_ticks();
      auto it = std::find_if(rainbow_wash_timers.begin(), rainbow_wash_timers.end(),
                             [&](const auto& entry) { return entry.first == trail; });
      if (it != rainbow_wash_timers.end()) {
        it->second = now;
      } else {
        rainbow_wash_timers.emplace_back(trail, now);
      }
    }
  }
}

void DwarfAttackGame::update() {
  const std::int64_t now = media::time::get_ticks();

  // A live trail's squeak stops once, after 100 ms without a wipe. A trail that
  // has left the group gets no more wipe events, so its stamp is dropped too,
  // letting its full-screen picture go (its last squeak plays out).
  std::erase_if(rainbow_wash_timers, [now](const auto& entry) {
    const auto& [trail, last_washed_time] = entry;
    if (!trail->alive()) return true;
    // Example: a trail stamped at 1000 ms is kept at 1100 ms and is dropped, with its sound
    // stopped, at 1101 ms.
    if (now - last_washed_time > 100) {
      trail->stop_washing_sound();
      return true;
    }
    return false;
  });

  // In a frame with no pose, the metrics, score and wipe checks are left as they were, so the
  // circles keep their last found positions.
  if (pose.pose_found) {
    body_part_metrics = pose.body_part_metrics;
    score = pose.check_collisions(dwarfs, score);
    if (body_part_metrics) check_rainbow_wash(dwarfs, *body_part_metrics, RAINBOW_WASH_EVENT);
  }

  // The group passes itself in the update args, so dwarfs can add bombs and explosions to it.
  dwarfs.update({&dwarfs});

  // The speed rises by 1.1^(steps/100) for each 10 points, and a jump over several steps is
  // applied at once. Example: a score going from 0 to 20 gives 2 steps, about x1.0019. A falling
  // score changes nothing until it passes the highest step already reached.
  const int current_step = score / 10;
  if (current_step > last_speed_step) {
    const int delta_steps = current_step - last_speed_step;
    MovableMixin::speed_multiplier *= std::pow(1.1, delta_steps / 100.0);
    last_speed_step = current_step;
  }
}

std::string DwarfAttackGame::speed_text(double speed_multiplier) {
  // The multiplier has no upper bound: cut as a real, so no int can overflow.
  char buffer[400];
  // Example: 1.2345 gives 123.45, which is cut to "Speed: 123%".
  std::snprintf(buffer, sizeof buffer, "Speed: %.0f%%", std::trunc(speed_multiplier * 100));
  return buffer;
}

std::string DwarfAttackGame::fps_text(double fps) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "FPS: %.1f", fps);
  return buffer;
}

void DwarfAttackGame::draw() {
  dwarfs.draw(screen);

  if (body_part_metrics) {
    for (const auto& [name, metric] : *body_part_metrics) {
      media::draw::circle(screen, body_part_color(name),
                          {static_cast<double>(metric.center.first),
                           static_cast<double>(metric.center.second)},
                          metric.radius, 2);
    }
  }

  const media::Surface score_text = font.render("Score: " + std::to_string(score), BLACK, true);
  screen.blit(score_text, 10, 10);

  const media::Surface speed_surface =
      stats_font.render(speed_text(MovableMixin::speed_multiplier), BLACK, true);
  media::Rect speed_rect = speed_surface.get_rect();
  // The speed text is right-aligned 10 px in from the edge, at the same height as the score.
  speed_rect.set_topright(SCREEN_WIDTH - 10, 10);
  screen.blit(speed_surface, speed_rect.x, speed_rect.y);

  const media::Surface fps_surface = stats_font.render(fps_text(clock.get_fps()), BLACK, true);
  media::Rect fps_rect = fps_surface.get_rect();
  fps_rect.set_bottomright(SCREEN_WIDTH - 10, SCREEN_HEIGHT - 10);

  const std::vector<std::string> overlay_lines = {"Sprites: " +
                                                  std::to_string(dwarfs.size())};
  // Extra lines stack upward from just above the FPS text, last line first: 6 px above the FPS
  // text and 4 px between lines. The FPS text itself is blitted after them.
  int y_offset = fps_rect.top() - 6;
  for (auto it = overlay_lines.rbegin(); it != overlay_lines.rend(); ++it) {
    const media::Surface line = stats_font.render(*it, BLACK, true);
    media::Rect line_rect = line.get_rect();
    line_rect.set_bottomright(SCREEN_WIDTH - 10, y_offset);
    screen.blit(line, line_rect.x, line_rect.y);
    y_offset = line_rect.top() - 4;
  }

  screen.blit(fps_surface, fps_rect.x, fps_rect.y);
}
