/*
 * Drives DwarfAttackGame on a white 1280x720 screen with a manual tick clock and a fixed random
 * seed. It checks dwarf spawning from timer events and the speed multiplier raised once per new
 * ten-point score step. It also checks the truncated speed read-out, the rainbow-trail wipe
 * timers, the body-part circles, the read-out layout, font scaling and a scripted hand that
 * scores. The fixture builds the scene lazily on the first call to scene(), so a test can change
 * UI_SCALE or remove assets before construction. TearDown destroys the scene before it stops the
 * spawn timer and clears the queue.
 */
#include "dwarf_attack_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "dwarfs/dwarfs.h"
#include "effects/explosion.h"
#include "effects/rainbow_trail.h"
#include "media/clock.h"
#include "media/event.h"
#include "media/font.h"
#include "media/time.h"
#include "play_state_test.h"
#include "pose.h"
#include "random.h"
#include "settings.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
const media::Color kWhite{255, 255, 255};

class PlaySceneTest : public test_support::PlayStateTest {
 protected:
  void SetUp() override {
    PlayStateTest::SetUp();
    // Every test starts at tick 20000. The spawn test expects the first dwarf exactly one second
    // later, at 21000.
    media::time::set_manual_ticks(20000);
    media::event::clear();
    // Seed 21 makes the random kind picks repeat, so the even-spread check sees the same counts on
    // every run.
    random_gen::seed(21);
    screen_ = media::Surface::create(kW, kH);
    screen_.fill(kWhite);
  }
  void TearDown() override {
    // The scene goes first, then the spawn timer is given a zero interval and the queue is
    // emptied, so nothing the scene posted reaches the next test.
    scene_.reset();
    media::time::set_timer(DwarfAttackGame::SPAWN_DWARF_EVENT, 0);
    media::event::clear();
    PlayStateTest::TearDown();
  }

  DwarfAttackGame& scene() {
    // The scene is built from screen_, pose_, clock_ and the 1280x720 size. Fonts are loaded here,
    // so FontSizesFollowUiScale and MissingFontFailsConstruction must act before the first call.
    if (!scene_) scene_ = std::make_unique<DwarfAttackGame>(screen_, pose_, clock_, kW, kH);
    return *scene_;
  }

  void frame() {
    scene().handle_events(media::event::get());
    scene().update();
    scene().draw();
  }

  // Builds an event that carries only a type, which is enough for spawn and key events.
  static media::event::Event event_of(std::uint32_t type) {
    media::event::Event e;
    e.type = type;
    return e;
  }

  media::Surface screen_;
  // Tests never run pose detection; they set pose_found and body_part_metrics by hand.
  Pose pose_{nullptr};
  media::Clock clock_;
  std::unique_ptr<DwarfAttackGame> scene_;
};

// Only handle_events runs, so dwarfs come only from events taken off the queue. Nothing appears up
// to 20999, and each whole second after that adds one.
TEST_F(PlaySceneTest, SpawnsOneDwarfEachSecondAfterTheFirst) {
  scene();
  // Each pair is a tick and the dwarf count expected after handling events at it: 21000 gives 1,
  // 21999 still 1, 23000 gives 3.
  const std::vector<std::pair<std::uint32_t, std::size_t>> steps = {
      {20500, 0}, {20999, 0}, {21000, 1}, {21999, 1}, {22000, 2}, {23000, 3}};
  for (const auto& [tick, count] : steps) {
    media::time::set_manual_ticks(tick);
    scene().handle_events(media::event::get());
    EXPECT_EQ(scene().dwarfs.size(), count) << "tick " << tick;
  }
}

TEST_F(PlaySceneTest, SpawnPicksEachKindEvenlyAndNeverABomb) {
  const int n = 800;
  // 800 spawn events handled in one call must give exactly 800 dwarfs, and the trailing KEYDOWN
  // must add nothing.
  std::vector<media::event::Event> events(n, event_of(DwarfAttackGame::SPAWN_DWARF_EVENT));
  events.push_back(event_of(media::event::KEYDOWN));  // ignored
  scene().handle_events(events);
  ASSERT_EQ(scene().dwarfs.size(), static_cast<std::size_t>(n));
  std::map<std::string, int> counts;
  for (const auto& s : scene().dwarfs.sprites()) {
    auto* d = dynamic_cast<BaseDwarf*>(s.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->_layer, 1);
    ++counts[d->kind_name()];
  }
  EXPECT_EQ(counts.count("Bomb"), 0u);
  EXPECT_EQ(counts.size(), ALL_DWARFS.size());
  // Each kind should get n/k of the spawns. With four kinds, for example, that is 200, and the 30%
  // band would accept 140 to 260.
  const double expected = static_cast<double>(n) / ALL_DWARFS.size();
  for (const auto& kind : ALL_DWARFS) {
    EXPECT_NEAR(counts[kind.name], expected, expected * 0.3) << kind.name;
  }
}

// Each new multiple of ten in the score multiplies speed_multiplier by 1.1^0.01, once per step
// crossed. From 5 to 27 crosses steps 1 and 2, giving 1.1^0.02 ≈ 1.0019, which still reads 100%.
TEST_F(PlaySceneTest, SpeedUpPerNewTenPointStep) {
  struct Case {
    int from, to;
    int step;
    double factor;
  };
  for (const Case& c : {Case{0, 9, 0, 1.0}, Case{0, 10, 1, std::pow(1.1, 0.01)},
                        Case{5, 27, 2, std::pow(1.1, 0.02)}}) {
    // speed_multiplier is a static shared by all movers. It is reset here, and the scene is
    // rebuilt so last_speed_step starts at 0.
    MovableMixin::speed_multiplier = 1.0;
    scene_.reset();
    // Both 0 and 5 lie in step 0, so the first update never raises the multiplier. Only the jump
    // to `to` does.
    scene().score = c.from;
    scene().update();
    scene().score = c.to;
    scene().update();
    EXPECT_DOUBLE_EQ(MovableMixin::speed_multiplier, c.factor) << c.to;
    EXPECT_EQ(scene().last_speed_step, c.step);
    EXPECT_EQ(DwarfAttackGame::speed_text(MovableMixin::speed_multiplier), "Speed: 100%");
    scene().update();  // no new step: no further raise
    EXPECT_DOUBLE_EQ(MovableMixin::speed_multiplier, c.factor);
  }
}

TEST_F(PlaySceneTest, SpeedReadoutIsCutNeverRounded) {
  std::map<std::string, int> first_seen;
  // Each update moves the score up one step, so the multiplier compounds by 1.1^0.01 per
  // iteration. At score 1000 it is 1.1, read as 110%; at 2000 it is 1.21, read as 121%.
  for (int score = 0; score <= 2000; score += 10) {
    scene().score = score;
    scene().update();
    // emplace leaves an existing key alone, so each text keeps the first score at which it
    // appeared.
    first_seen.emplace(DwarfAttackGame::speed_text(MovableMixin::speed_multiplier), score);
  }
  EXPECT_EQ(first_seen.at("Speed: 101%"), 110);
  EXPECT_EQ(first_seen.at("Speed: 110%"), 1000);
  EXPECT_EQ(first_seen.at("Speed: 121%"), 2000);
  // Past any int: still cut, never a wrapped or undefined number.
  EXPECT_EQ(DwarfAttackGame::speed_text(3e7 + 0.009), "Speed: 3000000000%");
  // 1.0099 gives 100.99, which is cut to 100. Rounding would have given 101.
  EXPECT_EQ(DwarfAttackGame::speed_text(1.0099), "Speed: 100%");
}

// Unlike the speed, the FPS is rounded to one decimal: 59.96 becomes 60.0 and 29.94 becomes 29.9.
TEST_F(PlaySceneTest, FpsReadoutHasOneDecimal) {
  EXPECT_EQ(DwarfAttackGame::fps_text(59.96), "FPS: 60.0");
  EXPECT_EQ(DwarfAttackGame::fps_text(0.0), "FPS: 0.0");
  EXPECT_EQ(DwarfAttackGame::fps_text(29.94), "FPS: 29.9");
}

// A trail with paint under (100, 100) and a wipe event for it, handled at `t`.
std::shared_ptr<RainbowTrail> washed_trail(DwarfAttackGame& scene, std::uint32_t t) {
  // The paint runs along y = 100 from x = 50 to 300. The 40x40 wash rect at (80, 80) covers x 80
  // to 119 and y 80 to 119, so it holds (100, 100).
  auto trail = std::make_shared<RainbowTrail>(kW, kH);
  trail->_layer = 0;
  trail->add_segment({50, 100}, {300, 100});
  // The trail sits on layer 0 in the same group as the dwarfs, so the scene's update and draw
  // reach it.
  scene.dwarfs.add(trail);
  media::time::set_manual_ticks(t);
  media::event::Event e;
  e.type = DwarfAttackGame::RAINBOW_WASH_EVENT;
  // The event carries the trail itself and the rect to wipe. Handling it at tick t stamps the
  // scene's timer entry with t.
  e.attrs["trail_instance"] = trail;
  e.attrs["wash_rect"] = media::Rect(80, 80, 40, 40);
  scene.handle_events({e});
  return trail;
}

// The squeak survives an update at exactly t + 100 and is stopped on the first update after that,
// at t + 101, when its timer entry is also removed.
TEST_F(PlaySceneTest, WipeSqueakStopsFirstUpdateAfterHundredMs) {
  const std::uint32_t t = 30000;
  auto trail = washed_trail(scene(), t);
  EXPECT_EQ(trail->image.get_at(100, 100).a, 0);  // washed
  ASSERT_TRUE(trail->wash_channel.has_value());
  ASSERT_EQ(scene().rainbow_wash_timers.size(), 1u);
  EXPECT_EQ(scene().rainbow_wash_timers[0].second, t);

  media::time::set_manual_ticks(t + 100);
  scene().update();
  EXPECT_TRUE(trail->wash_channel.has_value());
  EXPECT_EQ(scene().rainbow_wash_timers.size(), 1u);

  media::time::set_manual_ticks(t + 101);
  scene().update();
  EXPECT_FALSE(trail->wash_channel.has_value());
  EXPECT_TRUE(scene().rainbow_wash_timers.empty());
}

// A second wipe at 30080 restamps the single entry rather than adding another. At 30150 that is 70
// ms after the new stamp, so the entry is still there even though 150 ms have passed since the
// first wipe.
TEST_F(PlaySceneTest, LaterWipeReplacesTheStamp) {
  auto trail = washed_trail(scene(), 30000);
  media::event::Event e;
  e.type = DwarfAttackGame::RAINBOW_WASH_EVENT;
  e.attrs["trail_instance"] = trail;
  e.attrs["wash_rect"] = media::Rect(200, 80, 40, 40);
  media::time::set_manual_ticks(30080);
  scene().handle_events({e});
  ASSERT_EQ(scene().rainbow_wash_timers.size(), 1u);
  EXPECT_EQ(scene().rainbow_wash_timers[0].second, 30080);
  media::time::set_manual_ticks(30150);
  scene().update();
  EXPECT_EQ(scene().rainbow_wash_timers.size(), 1u);
}

// After kill, the next update drops the trail's timer entry but leaves its channel untouched. Five
// hundred ms later the channel is still set.
TEST_F(PlaySceneTest, RemovedTrailKeepsItsSqueakAndLosesItsStamp) {
  auto trail = washed_trail(scene(), 30000);
  ASSERT_TRUE(trail->wash_channel.has_value());
  trail->kill();
  media::time::set_manual_ticks(30050);
  scene().update();
  EXPECT_TRUE(scene().rainbow_wash_timers.empty());  // the picture is not kept alive
  media::time::set_manual_ticks(30500);
  scene().update();
  EXPECT_TRUE(trail->wash_channel.has_value());  // never faded by the scene
}

// Circle colour follows the part name: hands green, feet red, knees (165, 165, 0). An update with
// pose_found false keeps the previous map.
TEST_F(PlaySceneTest, BodyPartCirclesByNameAndKeptWithoutPose) {
  pose_.pose_found = true;
  pose_.body_part_metrics = BodyPartMetrics{{"left_hand", {{200, 300}, 30}},
                                            {"right_foot", {{500, 300}, 30}},
                                            {"left_knee", {{800, 300}, 40}}};
  scene().update();
  pose_.pose_found = false;
  pose_.body_part_metrics = BodyPartMetrics{{"left_hand", {{900, 600}, 30}}};
  scene().update();  // no pose: the last map stays
  scene().draw();
  struct Probe {
    int x, y;
    media::Color color;
  };
  // Each coloured probe lies one pixel inside a circle's edge, for example 200 + 29 for radius 30.
  // The white centre shows the circles are not filled, and the ignored hand at (900, 600) draws
  // nothing.
  for (const Probe& p : {Probe{200 + 29, 300, {0, 255, 0}}, Probe{500 - 29, 300, {255, 0, 0}},
                         Probe{800, 300 + 39, {165, 165, 0}}, Probe{200, 300, kWhite},
                         Probe{900 + 29, 600, kWhite}}) {
    const media::Color c = screen_.get_at(p.x, p.y);
    EXPECT_EQ(c.r, p.color.r) << p.x << "," << p.y;
    EXPECT_EQ(c.g, p.color.g) << p.x << "," << p.y;
    EXPECT_EQ(c.b, p.color.b) << p.x << "," << p.y;
  }

  // A present but empty map draws no circles.
  pose_.pose_found = true;
  pose_.body_part_metrics = BodyPartMetrics{};
  scene().update();
  // The screen is refilled first, so circles from the earlier draw cannot satisfy the check.
  screen_.fill(kWhite);
  scene().draw();
  EXPECT_EQ(screen_.get_at(200 + 29, 300), kWhite);
}

// The read-outs land where they belong, and the count covers effects and
// trails: a bomb hit in this frame counts as its explosion.
TEST_F(PlaySceneTest, ReadoutLayoutAndSpriteCount) {
  auto& s = scene();
  auto dwarf = std::make_shared<Dwarf2>(kW, kH);
  auto bomb = std::make_shared<Bomb>(kW, kH);
  auto trail = std::make_shared<RainbowTrail>(kW, kH);
  trail->_layer = 0;
  s.dwarfs.add(dwarf);
  s.dwarfs.add(bomb);
  s.dwarfs.add(trail);
  dwarf->rect.x = -5000;  // keep pictures out of the comparison
  bomb->rect.x = -5000;
  // Hitting the bomb removes it and adds its explosion to the same group, so the count stays at
  // three: dwarf, trail and explosion.
  bomb->hit(0, 0, &s.dwarfs);
  s.score = 42;
  ASSERT_EQ(s.dwarfs.size(), 3u);
  s.draw();

  // The expected frame has the score at (10, 10) in the 74-size font. Speed is right-aligned 10 px
  // from the top-right corner, FPS 10 px above the bottom right, and the sprite count sits 6 px
  // above the FPS text. The clock never ticked, so FPS reads 0.0.
  media::Surface expected = media::Surface::create(kW, kH);
  expected.fill(kWhite);
  const media::Font big(get_asset_path("font.ttf"), 74);
  const media::Font small(get_asset_path("font.ttf"), 36);
  expected.blit(big.render("Score: 42", DwarfAttackGame::BLACK), 10, 10);
  const media::Surface speed = small.render("Speed: 100%", DwarfAttackGame::BLACK);
  expected.blit(speed, kW - 10 - speed.width(), 10);
  const media::Surface fps = small.render("FPS: 0.0", DwarfAttackGame::BLACK);
  const int fps_top = kH - 10 - fps.height();
  expected.blit(fps, kW - 10 - fps.width(), fps_top);
  const media::Surface count = small.render("Sprites: 3", DwarfAttackGame::BLACK);
  expected.blit(count, kW - 10 - count.width(), fps_top - 6 - count.height());

  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    // Every pixel must match exactly, so any shift in layout or text fails the test.
    for (int x = 0; x < kW; ++x) differing += !(screen_.get_at(x, y) == expected.get_at(x, y));
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(PlaySceneTest, FontSizesFollowUiScale) {
  // Sizes are scaled and cut: 74 × 0.75 = 55.5 gives 55, and 36 × 0.75 = 27. The scale is set
  // before scene() builds its fonts.
  settings::UI_SCALE = 0.75;
  const media::Font expected(get_asset_path("font.ttf"), 55);
  const media::Font expected_stats(get_asset_path("font.ttf"), 27);
  EXPECT_EQ(scene().font.height(), expected.height());
  EXPECT_EQ(scene().stats_font.height(), expected_stats.height());
}

TEST_F(PlaySceneTest, MissingFontFailsConstruction) {
  // With the font asset gone, the first scene() call must throw while constructing.
  assets_.remove("font.ttf");
  EXPECT_THROW(scene(), media::MediaError);
}

// Writes the screen as a PNG (pixels are ARGB words, so BGRA bytes).
void save_png(const media::Surface& surface, const std::string& path) {
  // The Mat wraps the surface's pixel buffer without copying. The row step is the pitch in pixels
  // times 4 bytes, so padded rows are skipped correctly. const_cast is needed only because the Mat
  // constructor takes a non-const pointer.
  cv::Mat bgra(surface.height(), surface.width(), CV_8UC4,
               const_cast<std::uint32_t*>(surface.pixels()),
               static_cast<std::size_t>(surface.pitch_pixels()) * 4);
  cv::Mat bgr;
  // The alpha channel is dropped before writing, leaving a three-channel BGR image.
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  cv::imwrite(path, bgr);
}

// A scripted player: the left hand chases the nearest dwarf at up to 15 px a
// frame, so its touches score and push. Set WOBBLIX_SHOT_DIR to keep the last
// frame as play_core.png.
TEST_F(PlaySceneTest, ScriptedHandScoresAndPushes) {
  auto& s = scene();
  pose_.pose_found = true;
  media::Vec2 hand(kW / 2.0, kH / 2.0);
  int pushes = 0;
  std::uint32_t tick = 20000;
  // 900 frames, each 16 ms apart, starting from tick 20000.
  for (int f = 0; f < 900; ++f) {
    tick += 16;
    media::time::set_manual_ticks(tick);
    clock_.tick();
    // The bomb starts about 85 px from the hand (60 px on each axis). At 15 px a frame the hand
    // needs about 6 of the 15 remaining frames to reach it.
    if (f == 885) {  // a bomb near the hand, to be hit
      auto bomb = std::make_shared<Bomb>(kW, kH);
      bomb->rect.set_center(hand.x + 60, hand.y - 60);
      s.dwarfs.add(bomb);
    }
    // Aim at the nearest hittable sprite.
    media::Vec2 target = hand;
    double best = 1e18;
    for (const auto& sp : s.dwarfs.sprites()) {
      auto* d = dynamic_cast<BaseDwarf*>(sp.get());
      if (!d || !d->can_be_hit()) continue;
      const media::Vec2 c(d->rect.centerx(), d->rect.centery());
      const double dist = (c - hand).length_squared();
      if (dist < best) best = dist, target = c;
    }
    media::Vec2 step = target - hand;
    // The step is capped at 15 px. Its components are then cut toward zero, so the hand moves in
    // whole pixels and the reported velocity equals the actual move.
    if (step.length() > 15) step = step.normalize() * 15;
    const int vx = static_cast<int>(step.x), vy = static_cast<int>(step.y);
    hand += media::Vec2(vx, vy);
    pose_.body_part_metrics = BodyPartMetrics{
        {"left_hand", {{static_cast<int>(hand.x), static_cast<int>(hand.y)}, 40}},
        {"right_hand", {{kW - 200, kH - 160}, 30}},
        {"left_foot", {{kW / 2 - 80, kH - 60}, 30}},
        {"right_foot", {{kW / 2 + 80, kH - 60}, 30}},
        {"left_knee", {{kW / 2 - 70, kH - 200}, 40}},
        {"right_knee", {{kW / 2 + 70, kH - 200}, 40}}};
    // Only the left hand reports a velocity; the other parts sit still as fixed targets.
    pose_.body_part_velocities = {{"left_hand", {vx, vy}}};

    // Speeds are recorded before the update. Any non-bomb whose speed changes during that update
    // counts as pushed.
    std::vector<std::pair<std::shared_ptr<BaseDwarf>, std::pair<double, double>>> speeds;
    for (const auto& sp : s.dwarfs.sprites()) {
      if (auto d = std::dynamic_pointer_cast<BaseDwarf>(sp)) {
        speeds.push_back({d, {d->speed_x, d->speed_y}});
      }
    }
    screen_.fill({205, 215, 225});  // stands in for the camera picture
    s.handle_events(media::event::get());
    s.update();
    for (const auto& [d, v] : speeds) {
      if (!std::dynamic_pointer_cast<Bomb>(d) && (d->speed_x != v.first || d->speed_y != v.second)) {
        ++pushes;
      }
    }
    s.draw();
  }
  EXPECT_GT(s.score, 0);
  EXPECT_GT(pushes, 0);
  bool exploded = false;
  // An Explosion left in the group shows that the bomb placed at frame 885 was hit.
  for (const auto& sp : s.dwarfs.sprites()) exploded |= dynamic_cast<Explosion*>(sp.get()) != nullptr;
  EXPECT_TRUE(exploded);

  // The picture is written only when the variable is set; otherwise the test leaves no file
  // behind.
  if (const char* dir = std::getenv("WOBBLIX_SHOT_DIR")) {
    std::filesystem::create_directories(dir);
    save_png(screen_, (std::filesystem::path(dir) / "play_core.png").string());
  }
}

}  // namespace
