#pragma once
// A headless play run: the play scene on a driven clock (16 ms a frame) with a
// scripted hand that, frame by frame, touches one dwarf of each kind not yet
// touched. Shared by the play-run test and the screenshot tool.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "dwarf_attack_game.h"
#include "dwarfs/dwarfs.h"
#include "effects/explosion.h"
#include "effects/rainbow_trail.h"
#include "media/clock.h"
#include "media/event.h"
#include "media/surface.h"
#include "media/time.h"
#include "pose.h"

namespace test_support {

// What a frame shows of the kinds' special effects.
struct FrameContents {
  bool stone = false;      // a stone dwarf on screen
  bool trail = false;      // a rainbow trail with painted segments
  bool bomb = false;       // a bomb wholly on screen
  bool explosion = false;  // an explosion centred on the screen
  bool all() const { return stone && trail && bomb && explosion; }
};

inline FrameContents frame_contents(const sprite::LayeredGroup& group, int w, int h) {
  const media::Rect screen{0, 0, w, h};
  FrameContents c;
  for (const auto& s : group.sprites()) {
    if (auto* rock = dynamic_cast<RockDwarf*>(s.get())) c.stone |= rock->is_rock;
    if (auto* trail = dynamic_cast<RainbowTrail*>(s.get())) c.trail |= !trail->segments.empty();
    if (dynamic_cast<Bomb*>(s.get())) c.bomb |= screen.contains(s->rect);
    if (auto* e = dynamic_cast<Explosion*>(s.get())) {
      c.explosion |= screen.collidepoint(int(e->center.first), int(e->center.second));
    }
  }
  return c;
}

class ScriptedPlay {
 public:
  static constexpr int kFrameMs = 16;
  static constexpr int kHandRadius = 30;

  ScriptedPlay(media::Surface& screen, int w, int h, std::uint32_t start_ms)
      : screen_(screen), w_(w), h_(h), now_(start_ms) {
    media::time::set_manual_ticks(now_);
    scene_ = std::make_unique<DwarfAttackGame>(screen_, pose_, clock_, w_, h_);
  }

  // Whether the hand may go for this dwarf now (beyond the built-in rules).
  std::function<bool(const BaseDwarf&)> allow = [](const BaseDwarf&) { return true; };
  // Drawn under the scene each frame, as the camera picture is.
  std::function<void(media::Surface&)> background = [](media::Surface& s) {
    s.fill({200, 200, 200});
  };

  // The hand goes for the bomb-thrower only once a stone and a painted trail
  // are in play and one of its bombs is on screen out of the hand's reach, so
  // that bomb and the thrower's explosion are seen together.
  void save_thrower_for_last() {
    allow = [this](const BaseDwarf& d) {
      if (!dynamic_cast<const ExplodingDwarf*>(&d)) return true;
      const FrameContents c = contents();
      return c.stone && c.trail && bomb_out_of_reach(d);
    };
  }

  // One pass of the main loop: events, the hand, update, draw.
  void frame() {
    now_ += kFrameMs;
    media::time::set_manual_ticks(now_);
    clock_.tick();
    scene_->handle_events(media::event::get());
    for (const auto& s : scene_->dwarfs.sprites()) {
      if (auto* d = dynamic_cast<BaseDwarf*>(s.get()); d && !dynamic_cast<Bomb*>(d)) {
        spawned.insert(d->kind_name());
      }
    }
    std::shared_ptr<BaseDwarf> target = pick_target();
    std::int64_t stamp = 0;
    if (target) {
      stamp = target->last_hit_time;
      const auto [cx, cy] = target->rect.center();
      pose_.pose_found = true;
      pose_.body_part_metrics = BodyPartMetrics{{"left_hand", {{cx, cy}, kHandRadius}}};
      pose_.body_part_velocities = {{"left_hand", {6, -8}}};
    } else {
      pose_.pose_found = false;  // the hand is out of view
    }
    scene_->update();
    if (target && target->last_hit_time != stamp) hit.insert(target->kind_name());
    background(screen_);
    scene_->draw();
    ++frames;
  }

  DwarfAttackGame& scene() { return *scene_; }
  FrameContents contents() const { return frame_contents(scene_->dwarfs, w_, h_); }

  std::set<std::string> spawned;
  std::set<std::string> hit;
  int frames = 0;

 private:
  // The first dwarf, in group order, of a kind not yet touched that is wholly
  // on screen and would take the touch; a stone-to-be only inside the margin
  // where it turns.
  bool bomb_out_of_reach(const BaseDwarf& target) const {
    const media::Rect screen{0, 0, w_, h_};
    const auto [tx, ty] = target.rect.center();
    for (const auto& s : scene_->dwarfs.sprites()) {
      if (!dynamic_cast<Bomb*>(s.get()) || !screen.contains(s->rect)) continue;
      const auto [bx, by] = s->rect.center();
      const double reach = kHandRadius + s->rect.width() / 2.0 + 20;
      if (std::hypot(double(bx - tx), double(by - ty)) > reach) return true;
    }
    return false;
  }

  std::shared_ptr<BaseDwarf> pick_target() {
    const media::Rect screen{0, 0, w_, h_};
    for (const auto& s : scene_->dwarfs.sprites()) {
      auto d = std::dynamic_pointer_cast<BaseDwarf>(s);
      if (!d || dynamic_cast<Bomb*>(d.get()) || hit.count(d->kind_name())) continue;
      if (!screen.contains(d->rect) || !d->can_be_hit() || !allow(*d)) continue;
      if (dynamic_cast<RockDwarf*>(d.get())) {
        const int m = RockDwarf::SAFE_MARGIN;
        if (!media::Rect{m, m, w_ - 2 * m, h_ - 2 * m}.contains(d->rect)) continue;
      }
      return d;
    }
    return nullptr;
  }

  media::Surface& screen_;
  int w_, h_;
  std::uint32_t now_;
  Pose pose_{nullptr};
  media::Clock clock_;
  std::unique_ptr<DwarfAttackGame> scene_;
};

}  // namespace test_support
