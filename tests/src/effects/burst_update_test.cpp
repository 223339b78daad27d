// One frame of a burst: ageing, shrinking, tint, placement and removal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effects/dust_effect.h"
#include "effects/explosion.h"
#include "effects/particle_steps.h"
#include "effects/teleport_effect.h"
#include "effects_test_support.h"
#include "media/transform.h"
#include "sprite/group.h"

namespace {

const std::pair<double, double> kCenter{400, 300};

// Only position, radius, colours and life are set; life equals max_life, so the particle starts
// with no age.
Particle still_particle(double at, double radius, int life, media::Color from = {},
                        media::Color to = {}) {
  Particle p;
  p.pos = {at, at};
  p.radius = radius;
  p.color_start = from;
  p.color_end = to;
  p.life = p.max_life = life;
  return p;
}

// Updates until the burst leaves its group; returns how many updates drew the particle.
template <class Burst>
int frames_drawn(std::shared_ptr<Burst> burst) {
  // The burst sits in its own group so that leaving it ends the loop through alive(); 100 updates
  // cap the loop.
  sprite::LayeredGroup group;
  group.add(burst);
  int drawn = 0;
  for (int i = 0; i < 100 && burst->alive(); ++i) {
    burst->update({&group});
    if (!burst->particles.empty()) ++drawn;
  }
  return drawn;
}

TEST_F(BurstTest, ParticleLivesUntilItsRadiusOrItsLifeRunsOut) {
  const media::Color y{255, 255, 100, 255}, r{255, 69, 0, 0};
  auto explosion = std::make_shared<Explosion>(kCenter);  // s = 1: shrink 0.5
  const double R = explosion->max_radius;
  explosion->particles = {still_particle(R, 20, 60, y, r)};
  // The explosion shrinks by 0.5 per update: 20 − 0.5 × 38 = 1. The 39th update leaves 0.5, under
  // one pixel.
  EXPECT_EQ(frames_drawn(explosion), 38);  // last drawn at radius 1 (2 by 2)

  explosion->particles = {still_particle(R, 40, 60, y, r)};
  // At radius 40 the size would last 78 updates, so the 60-frame life ends it first.
  EXPECT_EQ(frames_drawn(explosion), 59);  // out of life in the 60th update

  auto teleport = std::make_shared<TeleportEffect>(kCenter);  // shrink 0.75
  teleport->particles = {still_particle(teleport->max_radius, 10, 30)};
  // 10 − 0.75 × 12 = 1.
  EXPECT_EQ(frames_drawn(teleport), 12);  // radius 0.25 in the 13th

  auto dust = std::make_shared<DustEffect>(kCenter);
  dust->particles = {still_particle(dust->max_radius, 25, 18)};
  // Life 18 runs out in the 18th update, before the radius does.
  EXPECT_EQ(frames_drawn(dust), 17);
}

TEST(ParticleSteps, TintAtAge) {
  struct Case {
    media::Color from, to;
    int life, max_life;
    media::Color expected;
  };
  const media::Color yellow{255, 255, 100, 255}, orange_red{255, 69, 0, 0};
  const media::Color violet{150, 0, 255, 255}, blue{0, 0, 255, 0};
  // Each channel moves from the start colour toward the end colour by the share of life spent, cut
  // toward zero. Yellow's green, 255 → 69, at life 30 of 60 is 255 − 186 / 2 = 162. At life 59 it
  // is 255 − 3.1 = 251.9 → 251.
  for (const Case& c : {Case{yellow, orange_red, 59, 60, {255, 251, 98, 250}},
                        Case{yellow, orange_red, 30, 60, {255, 162, 50, 127}},
                        Case{yellow, orange_red, 1, 60, {255, 72, 1, 4}},
                        Case{violet, blue, 29, 30, {145, 0, 255, 246}},
                        Case{violet, blue, 15, 30, {75, 0, 255, 127}},
                        Case{violet, blue, 1, 30, {5, 0, 255, 8}}}) {
    Particle p = still_particle(0, 1, c.life, c.from, c.to);
    p.max_life = c.max_life;
    const media::Color got = particle_steps::tint_at_age(p);
    EXPECT_EQ(got, c.expected) << "life " << c.life << ": " << int(got.r) << "," << int(got.g)
                               << "," << int(got.b) << "," << int(got.a);
  }
}

TEST(ParticleSteps, DustFadesWithTheShareOfLifeLeft) {
  // 255 × life / 10, cut: life 9 gives 229.5 → 229 and life 5 gives 127.5 → 127.
  const int expected[] = {229, 204, 178, 153, 127, 102, 76, 51, 25};
  for (int life = 9; life >= 1; --life) {
    Particle p = still_particle(0, 1, life);
    p.max_life = 10;
    EXPECT_EQ(particle_steps::life_alpha(p), expected[9 - life]) << "life " << life;
  }
}

TEST_F(BurstTest, ExplosionSparkIsTintedButKeepsFullAlpha) {
  auto explosion = std::make_shared<Explosion>(kCenter);
  const int R = explosion->max_radius;
  explosion->particles = {
      still_particle(R, 30, 60, {255, 255, 100, 255}, {255, 69, 0, 0})};
  explosion->update();
  // The first update leaves life 59, the same tint as in TintAtAge, but the drawn alpha stays 255.
  EXPECT_EQ(explosion->image.get_at(R, R), media::Color(255, 251, 98, 255));
  for (int i = 0; i < 29; ++i) explosion->update();  // life 30
  EXPECT_EQ(explosion->image.get_at(R, R), media::Color(255, 162, 50, 255));
}

TEST_F(BurstTest, TeleportStarFadesWithAge) {
  auto teleport = std::make_shared<TeleportEffect>(kCenter);
  const int R = teleport->max_radius;
  teleport->particles = {still_particle(R, 30, 30, {150, 0, 255, 255}, {0, 0, 255, 0})};
  teleport->update();
  // A star's alpha follows the tint: 255 × 29/30 cut to 246.
  EXPECT_EQ(teleport->image.get_at(R, R).a, 246);
  for (int i = 0; i < 14; ++i) teleport->update();  // life 15
  EXPECT_EQ(teleport->image.get_at(R, R).a, 127);
}

TEST_F(BurstTest, DustPuffFadesAsAWhole) {
  auto dust = std::make_shared<DustEffect>(kCenter);
  const int R = dust->max_radius;
  dust->particles = {still_particle(R, 30, 10)};
  dust->update();  // life 9: whole-picture alpha 229 over the disc's 180
  // The disc's own alpha of 180 is scaled by the whole-picture alpha; 4 allows for rounding in the
  // blend.
  EXPECT_NEAR(dust->image.get_at(R, R).a, 180 * 229 / 255, 4);
  for (int i = 0; i < 4; ++i) dust->update();  // life 5: alpha 127
  EXPECT_NEAR(dust->image.get_at(R, R).a, 180 * 127 / 255, 4);
}

TEST_F(BurstTest, CornerIsCutTowardZeroNotFloored) {
  auto explosion = std::make_shared<Explosion>(kCenter);
  const int R = explosion->max_radius;
  // Radius 30.5 shrinks to 30; x - r = 26.3 - 30 = -3.7.
  Particle p = still_particle(R, 30.5, 60, {255, 255, 100, 255}, {255, 69, 0, 0});
  p.pos.x = 26.3;
  explosion->particles = {p};
  explosion->update();

  // The expected picture scales the spark to the 60-pixel diameter and multiplies it by the
  // life-59 tint. It is placed at y = R − 30, because the particle sits at height R.
  media::Surface spark = media::transform::scale(EXPLOSION_PARTICLE_IMAGE, 60, 60);
  media::Surface tint = media::Surface::create(60, 60);
  tint.fill({255, 251, 98, 255});
  spark.blit(tint, 0, 0, media::BlendMode::Multiply);
  auto drawn_at = [&](int x) {
    media::Surface expected = media::Surface::create(2 * R, 2 * R);
    expected.blit(spark, x, R - 30);
    return expected;
  };
  // Cutting −3.7 toward zero gives −3; flooring would give −4.
  EXPECT_TRUE(same_pixels(explosion->image, drawn_at(-3)));
  EXPECT_FALSE(same_pixels(explosion->image, drawn_at(-4)));
}

TEST_F(BurstTest, LastUpdateClearsThePictureAndLeavesTheGroupBeforeItIsDrawn) {
  auto explosion = std::make_shared<Explosion>(kCenter);
  const int R = explosion->max_radius;
  // Life 2: the first update draws the spark and the second ends it.
  explosion->particles = {still_particle(R, 30, 2, {255, 255, 100, 255}, {255, 69, 0, 0})};
  sprite::LayeredGroup group;
  group.add(explosion);

  group.update({&group});
  EXPECT_TRUE(explosion->alive());
  EXPECT_FALSE(fully_transparent(explosion->image));

  // In the update that ends the last particle, the picture is cleared and the burst leaves the
  // group, so no stale frame is left to draw.
  group.update();  // no arguments: the same frame step
  EXPECT_TRUE(explosion->particles.empty());
  EXPECT_FALSE(explosion->alive());
  EXPECT_TRUE(group.empty());
  EXPECT_TRUE(fully_transparent(explosion->image));
}

// Every burst reads its shared picture when it draws: one replaced by a blank
// picture of the same size (so it may well sit at the freed one's address)
// shows from the next frame, also in a dust puff that keeps its scaled copies.
TEST_F(BurstTest, ReplacedSharedPictureShowsFromTheNextFrame) {
  struct Kind {
    const char* name;
    ReplaceablePicture& shared;
    std::function<std::shared_ptr<HittableSprite>()> make;
  };
  const Kind kinds[] = {
      {"dust", DUST_PARTICLE_IMAGE, [] { return std::make_shared<DustEffect>(kCenter); }},
      {"explosion", EXPLOSION_PARTICLE_IMAGE, [] { return std::make_shared<Explosion>(kCenter); }},
      {"teleport", TELEPORT_PARTICLE_IMAGE,
       [] { return std::make_shared<TeleportEffect>(kCenter, true); }},
  };
  for (const Kind& kind : kinds) {
    // Each kind restarts from the fixture's state, so a picture replaced for an earlier kind does
    // not affect the next.
    SetUp();
    std::shared_ptr<HittableSprite> burst = kind.make();
    burst->update();
    ASSERT_FALSE(fully_transparent(burst->image)) << kind.name;
    const auto [w, h] = kind.shared.size();
    // A blank picture of the same size stands in for the shared one; if the burst drew from a
    // copy, the next frame would not be blank.
    kind.shared = media::Surface::create(w, h);
    burst->update();
    EXPECT_TRUE(fully_transparent(burst->image)) << kind.name;
  }
}

}  // namespace
