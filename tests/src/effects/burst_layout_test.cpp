// How the three bursts are built: sizes, counts and the random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "effects/dust_effect.h"
#include "effects/explosion.h"
#include "effects/teleport_effect.h"
#include "effects_test_support.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
const std::pair<double, double> kCenter{640, 360};

// Smallest and largest particle radius, cut to int; needs at least one particle.
std::pair<int, int> radius_range(const std::vector<Particle>& particles) {
  auto [lo, hi] = std::minmax_element(particles.begin(), particles.end(),
                                      [](const Particle& a, const Particle& b) { return a.radius < b.radius; });
  return {static_cast<int>(lo->radius), static_cast<int>(hi->radius)};
}

// One row of expected sizes for a UI scale and an explosion scale.
struct ScaleCase {
  double ui_scale;
  double explosion_scale;
  int small_radius;  // dust and teleport R
  int explosion_radius;
  // Expected particle count for the explosion.
  std::size_t explosion_particles;
  int min_radius, max_radius;
};

class BurstSizes : public BurstTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(BurstSizes, FollowTheUiScaleAndTheExplosionScale) {
  const ScaleCase& c = GetParam();
  UiScaleGuard ui(c.ui_scale);
  auto explosion = std::make_shared<Explosion>(kCenter, c.explosion_scale);
  const int R = c.explosion_radius;
  EXPECT_EQ(explosion->max_radius, R);
  EXPECT_EQ(explosion->particles.size(), c.explosion_particles);
  EXPECT_EQ(explosion->image.size(), std::make_pair(2 * R, 2 * R));
  // The picture is a 2R square and the rectangle is centred on the burst's centre.
  EXPECT_EQ(explosion->rect, media::Rect(640 - R, 360 - R, 2 * R, 2 * R));
  EXPECT_TRUE(fully_transparent(explosion->image));  // nothing drawn before the first update
  auto [lo, hi] = radius_range(explosion->particles);
  EXPECT_GE(lo, c.min_radius);
  EXPECT_LE(hi, c.max_radius);

  auto dust = std::make_shared<DustEffect>(kCenter);
  auto teleport = std::make_shared<TeleportEffect>(kCenter);
  EXPECT_EQ(dust->max_radius, c.small_radius);
  EXPECT_EQ(teleport->max_radius, c.small_radius);
  // The teleport count stays 50 at every scale.
  EXPECT_EQ(teleport->particles.size(), 50u);
  EXPECT_EQ(dust->rect, media::Rect(640 - c.small_radius, 360 - c.small_radius,
                                    2 * c.small_radius, 2 * c.small_radius));
  // None of the three bursts can be hit.
  EXPECT_FALSE(explosion->can_be_hit());
  EXPECT_FALSE(dust->can_be_hit());
  EXPECT_FALSE(teleport->can_be_hit());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BurstSizes,
    testing::Values(ScaleCase{1.0, 1.0, 150, 300, 100, 20, 40},
                    ScaleCase{1.0, 1.5, 150, 450, 225, 30, 60},
                    ScaleCase{0.75, 1.0, 112, 225, 56, 15, 30},
                    ScaleCase{0.75, 1.5, 112, 337, 126, 22, 44},
                    ScaleCase{800.0 / 1080.0, 1.0, 111, 222, 54, 14, 29},
                    ScaleCase{800.0 / 1080.0, 1.5, 111, 333, 123, 22, 44},
                    // s = 0.7: 100 x 0.49 lies a hair under 49, but 100 x 0.7 x 0.7 a hair over.
                    ScaleCase{0.7, 1.0, 105, 210, 48, 14, 28}));

// The count is 30 + 30 × multiplier, and radii lie in [15 + 10 × multiplier, 25 + 10 ×
// multiplier]. For example, 3.5 gives 135 particles of radius 50..60.
TEST_F(BurstTest, DustCountAndRadiusGrowWithTheMultiplier) {
  struct Case {
    double multiplier;
    std::size_t count;
    int min_radius, max_radius;
  };
  for (const Case& c : {Case{1.0, 60, 25, 35}, Case{1.5, 75, 30, 40}, Case{2.0, 90, 35, 45},
                        Case{3.5, 135, 50, 60}}) {
    auto dust = std::make_shared<DustEffect>(kCenter, c.multiplier);
    EXPECT_EQ(dust->particles.size(), c.count) << c.multiplier;
    auto [lo, hi] = radius_range(dust->particles);
    EXPECT_GE(lo, c.min_radius) << c.multiplier;
    EXPECT_LE(hi, c.max_radius) << c.multiplier;
  }
}

// Replays the draws by hand from the same seed: catches a changed order.
TEST_F(BurstTest, DustDrawsInItsOrder) {
  random_gen::seed(99);
  auto dust = std::make_shared<DustEffect>(kCenter, 1.5);
  // Re-seeding makes the hand draws below repeat the ones the constructor made.
  random_gen::seed(99);
  const double R = dust->max_radius;
  for (int i = 0; i < 3; ++i) {
    const Particle& p = dust->particles[i];
    // Per particle, the order is radius, speed, angle, distance from the centre, then life. At
    // multiplier 1.5 the radius draw of 15..25 is offset by 15.
    const double radius = static_cast<double>(random_gen::randint(15, 25) + 15);
    const double speed = random_gen::uniform(0.5, 2);
    const double angle = random_gen::uniform(0, kTwoPi);
    const double dist = random_gen::uniform(0, 40);
    const int life = static_cast<int>(random_gen::randint(10, 18));
    EXPECT_EQ(p.radius, radius);
    EXPECT_DOUBLE_EQ(p.vel.x, speed * std::cos(angle));
    EXPECT_DOUBLE_EQ(p.vel.y, speed * std::sin(angle));
    // Positions are in picture coordinates, so the centre is (R, R).
    EXPECT_DOUBLE_EQ(p.pos.x, R + dist * std::cos(angle));
    EXPECT_DOUBLE_EQ(p.pos.y, R + dist * std::sin(angle));
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.max_life, life);
  }
}

TEST_F(BurstTest, ExplosionDrawsInItsOrderAndStartsAtTheCentre) {
  random_gen::seed(5);
  auto explosion = std::make_shared<Explosion>(kCenter, 1.5);
  random_gen::seed(5);
  const double s = 1.5;
  for (int i = 0; i < 3; ++i) {
    const Particle& p = explosion->particles[i];
    // At scale 1.5 radii are drawn from 30..60, and speeds from 3..10 are scaled by 1.5.
    const double radius = static_cast<double>(random_gen::randint(30, 60));
    const double speed = random_gen::uniform(3, 10) * s;
    const double angle = random_gen::uniform(0, kTwoPi);
    EXPECT_EQ(p.radius, radius);
    EXPECT_DOUBLE_EQ(p.vel.x, speed * std::cos(angle));
    EXPECT_DOUBLE_EQ(p.vel.y, speed * std::sin(angle));
    // Each spark starts at the picture centre: R = 300 × 1.5 = 450.
    EXPECT_EQ(p.pos, media::Vec2(450, 450));
    EXPECT_EQ(p.life, 60);
    EXPECT_EQ(p.color_start, media::Color(255, 255, 100, 255));
    EXPECT_EQ(p.color_end, media::Color(255, 69, 0, 0));
  }
}

TEST_F(BurstTest, TeleportDrawsInItsOrderBothWays) {
  for (bool reverse : {false, true}) {
    random_gen::seed(17);
    auto teleport = std::make_shared<TeleportEffect>(kCenter, reverse);
    random_gen::seed(17);
    const double R = teleport->max_radius;
    for (int i = 0; i < 3; ++i) {
      const Particle& p = teleport->particles[i];
      const auto radius = random_gen::randint(10, 30);
      const double speed = random_gen::uniform(1, 4);
      const double angle = random_gen::uniform(0, kTwoPi);
      // A reappearing star draws a distance of 0..100. A vanishing star draws a distance from 0.5R
      // to R − radius, so it starts wholly inside the picture.
      const double dist = reverse ? random_gen::uniform(0, 100)
                                  : random_gen::uniform(0.5 * R, R - static_cast<double>(radius));
      // Vanishing stars move toward the centre and reappearing ones move away from it.
      const double sign = reverse ? 1.0 : -1.0;
      EXPECT_EQ(p.radius, static_cast<double>(radius));
      EXPECT_DOUBLE_EQ(p.vel.x, sign * speed * std::cos(angle));
      EXPECT_DOUBLE_EQ(p.vel.y, sign * speed * std::sin(angle));
      EXPECT_DOUBLE_EQ(p.pos.x, R + dist * std::cos(angle));
      EXPECT_DOUBLE_EQ(p.pos.y, R + dist * std::sin(angle));
      EXPECT_EQ(p.life, 30);
      EXPECT_EQ(p.color_start, media::Color(150, 0, 255, 255));
    }
  }
}

TEST_F(BurstTest, VanishingStarsStartInsideAndMoveInwardReappearingOnesOutward) {
  UiScaleGuard ui(0.75);  // R = 112, so reappearing stars may start partly outside
  for (bool reverse : {false, true}) {
    auto teleport = std::make_shared<TeleportEffect>(kCenter, reverse);
    const double R = teleport->max_radius;
    for (const Particle& p : teleport->particles) {
      const media::Vec2 out = p.pos - media::Vec2(R, R);
      const double dist = out.length();
      if (reverse) {
        EXPECT_LE(dist, 100.0);
        // A non-negative dot product with the outward vector means the star moves outward or
        // sideways. Vanishing stars must move strictly inward.
        EXPECT_GE(p.vel.dot(out), 0.0);
      } else {
        // 1e-9 absorbs rounding in recomputing the distance.
        EXPECT_GE(dist, 0.5 * R - 1e-9);
        EXPECT_LE(dist, R - p.radius + 1e-9);
        EXPECT_LT(p.vel.dot(out), 0.0);
      }
    }
  }
}

}  // namespace
