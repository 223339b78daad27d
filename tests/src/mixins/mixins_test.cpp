/*
 * Tests HitableMixin, MovableMixin and BaseEntity on a 1280 by 720 screen under PlayStateTest,
 * with the clock set by set_manual_ticks and spawns drawn from random_gen. The hit tests pin the
 * cool-down as strictly longer than the cool-down value, and show that take_damage asks the most
 * derived can_be_hit and never removes a sprite, even at zero or negative life. The movement tests
 * cover apply_force with the class-wide speed_multiplier, update_position dropping fractions, and
 * is_offscreen only past a whole sprite's width or height. The spawn tests check which edge a new
 * sprite starts on, its speeds and the exact number of draws; the picture tests check square
 * scaling by UI_SCALE and a failed load.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/error.h"
#include "media/time.h"
#include "mixins/mixins.h"
#include "play_state_test.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

class MixinsTest : public test_support::PlayStateTest {
 protected:
  // Builds a sprite from the shared dwarf picture with life 1 and a 500 ms cool-down unless told
  // otherwise.
  static std::shared_ptr<HitableMixin> make(int life = 1, int cooldown = 500) {
    return std::make_shared<HitableMixin>(kW, kH, "assets/dwarf2.png", life, cooldown);
  }
};

// can_be_hit holds only when more than 500 ms have passed since last_hit_time: 2500 is exactly 500
// after 2000 and still refused, 2501 is accepted.
TEST_F(MixinsTest, CooldownIsStrict) {
  auto s = make();
  s->last_hit_time = 2000;
  const std::vector<std::pair<std::uint32_t, bool>> cases = {
      {2000, false}, {2499, false}, {2500, false}, {2501, true}, {9000, true}};
  for (const auto& [tick, expected] : cases) {
    media::time::set_manual_ticks(tick);
    EXPECT_EQ(s->can_be_hit(), expected) << "tick " << tick;
  }
}

// last_hit_time starts at 0 whatever the clock reads at construction, so the first cool-down runs
// from 0 and ends after 500.
TEST_F(MixinsTest, SpriteBuiltEarlyWaitsForFirstCooldown) {
  media::time::set_manual_ticks(120);
  auto s = make();
  EXPECT_EQ(s->last_hit_time, 0);
  media::time::set_manual_ticks(500);
  EXPECT_FALSE(s->can_be_hit());
  EXPECT_FALSE(s->take_damage());
  media::time::set_manual_ticks(501);
  EXPECT_TRUE(s->can_be_hit());
}

// A refused take_damage leaves life and last_hit_time as they were; an accepted one lowers life by
// the amount and stamps the current tick.
TEST_F(MixinsTest, TakeDamageRefusedChangesNothingAcceptedNeverRemoves) {
  sprite::LayeredGroup group;
  auto s = make();
  group.add(s);
  s->life = 1;
  s->last_hit_time = 9800;
  media::time::set_manual_ticks(10000);
  EXPECT_FALSE(s->take_damage());
  EXPECT_EQ(s->life, 1);
  EXPECT_EQ(s->last_hit_time, 9800);

  // 10301 - 9800 = 501, one past the cool-down.
  media::time::set_manual_ticks(10301);
  EXPECT_TRUE(s->take_damage());
  EXPECT_EQ(s->life, 0);
  EXPECT_EQ(s->last_hit_time, 10301);
  EXPECT_TRUE(s->alive());

  media::time::set_manual_ticks(11000);
  // 11000 - 10301 = 699 ms, so the hit is accepted and life goes from 0 to -3 with the sprite
  // still in its group.
  EXPECT_TRUE(s->take_damage(3));
  EXPECT_EQ(s->life, -3);
  EXPECT_TRUE(group.has(s.get()));
}

// take_damage must ask the most derived can_be_hit.
class AlwaysHittable : public HitableMixin {
 public:
  using HitableMixin::HitableMixin;
  bool can_be_hit() override { return true; }
};

class NeverHittable : public HitableMixin {
 public:
  using HitableMixin::HitableMixin;
  bool can_be_hit() override { return false; }
};

// At tick 100 the base cool-down would refuse, yet AlwaysHittable takes two hits, life going 1, 0,
// -1; NeverHittable is refused even long after.
TEST_F(MixinsTest, TakeDamageUsesOverriddenCanBeHit) {
  media::time::set_manual_ticks(100);  // inside the base cool-down
  auto yes = std::make_shared<AlwaysHittable>(kW, kH, "assets/dwarf2.png");
  EXPECT_TRUE(yes->take_damage());
  EXPECT_TRUE(yes->take_damage());
  EXPECT_EQ(yes->life, -1);

  media::time::set_manual_ticks(50000);
  auto no = std::make_shared<NeverHittable>(kW, kH, "assets/dwarf2.png");
  EXPECT_FALSE(no->take_damage());
  EXPECT_EQ(no->life, 1);
}

// Speed grows by force times the call's multiplier times speed_multiplier: 2 + 10 * 0.5 * 1.1 =
// 7.5 and -3 + -4 * 0.5 * 1.1 = -5.2, then 7.5 + 1 * 1.0 * 2.0 = 9.5 and -5.2 + 2.0 = -3.2.
TEST_F(MixinsTest, ApplyForceUsesCurrentMultiplier) {
  auto s = std::make_shared<MovableMixin>(kW, kH, "assets/dwarf2.png");
  EXPECT_EQ(s->speed_x, 0.0);
  EXPECT_EQ(s->speed_y, 0.0);
  s->speed_x = 2.0;
  s->speed_y = -3.0;
  MovableMixin::speed_multiplier = 1.1;
  s->apply_force(10, -4, 0.5);
  EXPECT_DOUBLE_EQ(s->speed_x, 7.5);
  EXPECT_DOUBLE_EQ(s->speed_y, -5.2);
  MovableMixin::speed_multiplier = 2.0;
  s->apply_force(1, 1);  // default multiplier 1.0
  EXPECT_DOUBLE_EQ(s->speed_x, 9.5);
  EXPECT_DOUBLE_EQ(s->speed_y, -3.2);
}

// The position stays whole and the fraction is lost each step, toward zero: 10 + 2.7 gives 12, and
// -10 - 0.5 gives -10 rather than -11.
TEST_F(MixinsTest, UpdatePositionLosesFractionEveryStep) {
  auto s = std::make_shared<MovableMixin>(kW, kH, "assets/dwarf2.png");
  s->rect.x = 10;
  s->rect.y = -10;
  s->speed_x = 2.7;
  s->speed_y = -0.5;
  s->update_position();
  EXPECT_EQ(s->rect.x, 12);
  EXPECT_EQ(s->rect.y, -10);
  for (int i = 0; i < 9; ++i) s->update_position();
  EXPECT_EQ(s->rect.x, 30);  // 2 a step, never 27
  EXPECT_EQ(s->rect.y, -10);
}

// A sprite counts as off screen only when x < -w, x > kW, y < -h or y > kH; touching an edge from
// outside is still on screen.
TEST_F(MixinsTest, OffscreenTestsAreStrictOnEveryEdge) {
  auto s = std::make_shared<MovableMixin>(kW, kH, "assets/dwarf2.png");
  const int w = s->rect.w, h = s->rect.h;
  struct Case {
    int x, y;
    bool off;
  };
  const std::vector<Case> cases = {
      {-w, 100, false}, {-w - 1, 100, true},    // left
      {kW, 100, false}, {kW + 1, 100, true},    // right
      {100, -h, false}, {100, -h - 1, true},    // top
      {100, kH, false}, {100, kH + 1, true},    // bottom
      {0, 0, false},
  };
  for (const auto& c : cases) {
    s->rect.x = c.x;
    s->rect.y = c.y;
    EXPECT_EQ(s->is_offscreen(), c.off) << c.x << "," << c.y;
  }
}

// Seeded spawns, one per side: side, coordinate, then the two speeds, and no
// further draw. The literals are what the seeded generator gives (mt19937_64
// through libstdc++'s uniform_int_distribution).
TEST_F(MixinsTest, SeededSpawnOnEachSide) {
  // Spawn speeds are whole numbers scaled by speed_multiplier, so every expected speed is written
  // as an integer times 1.21.
  MovableMixin::speed_multiplier = 1.21;
  struct Case {
    std::uint64_t seed;
    const char* side;
    int x, y;
    double speed_x, speed_y;
    long long next_draw;
  };
  // A spawn on top starts at y = -h and one on the left at x = -w, here -200 for the 200 px
  // picture; bottom starts at kH and right at kW.
  const std::vector<Case> cases = {
      {1, "top", 147, -200, 0 * 1.21, 2 * 1.21, 376773981},
      {8, "bottom", 991, kH, 3 * 1.21, -2 * 1.21, 216361656},
      {3, "left", -200, 101, 4 * 1.21, -1 * 1.21, 601075988},
      {2, "right", kW, 442, -3 * 1.21, 4 * 1.21, 271553241},
  };
  for (const Case& c : cases) {
    random_gen::seed(c.seed);
    auto s = make();
    EXPECT_EQ(s->rect.x, c.x) << c.side;
    EXPECT_EQ(s->rect.y, c.y) << c.side;
    EXPECT_DOUBLE_EQ(s->speed_x, c.speed_x) << c.side;
    EXPECT_DOUBLE_EQ(s->speed_y, c.speed_y) << c.side;
    EXPECT_EQ(random_gen::randint(0, 1 << 30), c.next_draw) << c.side << ": exactly four draws";
    // Spawned touching its edge from outside: not yet off screen.
    EXPECT_FALSE(s->is_offscreen()) << c.side;
  }
}

TEST_F(MixinsTest, SpawnRangesPerSide) {
  MovableMixin::speed_multiplier = 1.21;
  std::map<std::string, std::pair<double, double>> sx, sy;  // min, max
  auto widen = [](std::pair<double, double>& r, double v) {
    r.first = std::min(r.first, v);
    r.second = std::max(r.second, v);
  };
  // 400 seeded spawns give every side often enough to reach the ends of its speed ranges.
  random_gen::seed(7);
  for (int i = 0; i < 400; ++i) {
    auto s = make();
    const int w = s->rect.w, h = s->rect.h;
    std::string side;
    // The side is told apart by which edge coordinate the sprite sits on.
    if (s->rect.y == -h) {
      side = "top";
    } else if (s->rect.y == kH) {
      side = "bottom";
    } else if (s->rect.x == -w) {
      side = "left";
    } else if (s->rect.x == kW) {
      side = "right";
    }
    ASSERT_FALSE(side.empty()) << s->rect.x << "," << s->rect.y;
    if (side == "left") {
      EXPECT_EQ(s->rect.right(), 0);
    }
    // Along its edge a sprite lies wholly within the screen: 0 to kW - w across, 0 to kH - h down.
    if (side == "top" || side == "bottom") {
      EXPECT_GE(s->rect.x, 0);
      EXPECT_LE(s->rect.x, kW - w);
    } else {
      EXPECT_GE(s->rect.y, 0);
      EXPECT_LE(s->rect.y, kH - h);
    }
    // Starts each side's range with sentinels any real speed replaces.
    if (!sx.count(side)) sx[side] = sy[side] = {1e9, -1e9};
    widen(sx[side], s->speed_x);
    widen(sy[side], s->speed_y);
  }
  const double m = 1.21;
  // Speed into the screen runs from 2 to 6 times the multiplier, and speed along the edge from -4
  // to 4 times it; from the bottom the inward speed is negative.
  EXPECT_DOUBLE_EQ(sy["bottom"].first, -6 * m);  // -7.26
  EXPECT_DOUBLE_EQ(sy["bottom"].second, -2 * m);  // -2.42
  EXPECT_DOUBLE_EQ(sx["bottom"].first, -4 * m);  // -4.84
  EXPECT_DOUBLE_EQ(sx["bottom"].second, 4 * m);
  EXPECT_DOUBLE_EQ(sy["top"].first, 2 * m);
  EXPECT_DOUBLE_EQ(sy["top"].second, 6 * m);
  EXPECT_DOUBLE_EQ(sx["left"].first, 2 * m);
  EXPECT_DOUBLE_EQ(sx["left"].second, 6 * m);
  EXPECT_DOUBLE_EQ(sx["right"].first, -6 * m);
  EXPECT_DOUBLE_EQ(sx["right"].second, -2 * m);
  EXPECT_DOUBLE_EQ(sy["right"].first, -4 * m);
  EXPECT_DOUBLE_EQ(sy["right"].second, 4 * m);
}

// The 300 by 120 picture becomes a square of side 200 * UI_SCALE, truncated: 200 * 800 / 1080 is
// 148.1, giving 148; the folder in the given path is not where the file was written, yet the load
// still finds it.
TEST_F(MixinsTest, PictureIsAScaledSquareWhateverItsShape) {
  test_support::write_picture(assets_.assets() / "wide.png", 300, 120, cv::Scalar(0, 0, 255));
  const std::vector<std::pair<double, int>> cases = {{1.0, 200}, {0.75, 150}, {800.0 / 1080, 148}};
  for (const auto& [scale, side] : cases) {
    settings::UI_SCALE = scale;
    auto s = std::make_shared<BaseEntity>(kW, kH, "some/folder/wide.png");
    EXPECT_EQ(s->image.width(), side) << scale;
    EXPECT_EQ(s->image.height(), side) << scale;
    EXPECT_EQ(s->rect, media::Rect(0, 0, side, side)) << scale;
    EXPECT_EQ(s->screen_width, kW);
    EXPECT_EQ(s->screen_height, kH);
    // A BaseEntity built outside any group is not alive.
    EXPECT_FALSE(s->alive());
  }
}

// The same seed is drawn from before and after the failed load, and both draws match, so the
// constructor throws MediaError before taking any random draw.
TEST_F(MixinsTest, MissingPictureFailsWithoutDrawing) {
  random_gen::seed(3);
  const long long expected = random_gen::randint(0, 1 << 30);
  random_gen::seed(3);
  EXPECT_THROW(HitableMixin(kW, kH, "assets/missing.png"), media::MediaError);
  EXPECT_EQ(random_gen::randint(0, 1 << 30), expected);
}

}  // namespace
