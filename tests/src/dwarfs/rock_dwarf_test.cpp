/*
 * Tests a dwarf kind that turns to stone when hit inside a safe area 50 pixels in from each screen
 * edge. As stone, it counts down its life with each hit, raising dust that grows each time, until
 * it breaks. Each test builds the dwarf with make_rock, which puts it in group_ behind a plain
 * dwarf. Each hit goes through hit_later, which moves the shared clock now_ on by 501 ms so the
 * cool-down never blocks it. Sounds are checked by counting busy channels, so a test stops all
 * channels before any hit whose sound it counts.
 */
#include <string>
#include <vector>

#include "effects/dust_effect.h"
#include "kind_test_support.h"

namespace {

using namespace kind_test;

class RockDwarfTest : public KindTest {
 protected:
  // A dwarf in a play group (with one other sprite, as in play), placed at
  // (x, y) with a slow drift.
  std::shared_ptr<RockDwarf> make_rock(int x = 500, int y = 250) {
    // The drift (2, 1) is what the pushed speeds are checked against: a plain hit adds half the
    // push, so hit(10, −4) leaves 2 + 5 = 7 and 1 − 2 = −1.
    return in_play<RockDwarf>(x, y, 2, 1);
  }

  // Hits `d` at the next moment the cool-down lets through.
  void hit_later(RockDwarf& d, sprite::LayeredGroup* group, double vx = 10, double vy = -4) {
    // CooldownHoldsForDwarfAndStone shows that a hit 500 ms after the last one is ignored and one
    // at 501 ms counts, so every call here lands.
    now_ += 501;
    at(now_);
    d.hit(vx, vy, group);
  }

  // The clock in ms that hit_later advances; tests compare last_hit_time with it after each hit.
  std::uint32_t now_ = 20000;
};

TEST_F(RockDwarfTest, TurnsToStoneOnlyInsideTheSafeAreaInclusive) {
  struct Case {
    const char* name;
    int x, y;
    bool turns;
  };
  // The dwarf is 200 x 200; the margin is 50 on a 1280 x 720 screen.
  const std::vector<Case> cases = {
      {"left 50", 50, 300, true},          {"left 49", 49, 300, false},
      {"right W-50", kW - 250, 300, true}, {"right W-49", kW - 249, 300, false},
      {"top 50", 500, 50, true},           {"top 49", 500, 49, false},
      {"bottom H-50", 500, kH - 250, true}, {"bottom H-49", 500, kH - 249, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh group; in_play adds a plain dwarf again before the rock.
    group_.empty_group();
    auto d = make_rock(c.x, c.y);
    hit_later(*d, &group_);
    EXPECT_EQ(d->is_rock, c.turns) << c.name;
    // The turning hit and a plain hit both leave life at 4, and neither moves the rectangle.
    EXPECT_EQ(d->life, 4) << c.name;
    EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(c.x, c.y))) << c.name;
    if (c.turns) {
      EXPECT_EQ(d->speed_x, 0.0) << c.name;
      EXPECT_EQ(d->speed_y, 0.0) << c.name;
      // The stone picture is made at the rectangle's size.
      EXPECT_EQ(d->image.size(), d->rect.size()) << c.name;
      EXPECT_TRUE(d->rock_image);
    } else {
      EXPECT_EQ(d->speed_x, 7.0) << c.name;
      EXPECT_EQ(d->speed_y, -1.0) << c.name;
      EXPECT_FALSE(d->rock_image);
    }
  }
}

TEST_F(RockDwarfTest, StoneTakesTheRectangleSizeOfTheMoment) {
  auto d = make_rock();
  d->rect.w = 150;
  d->rect.h = 120;
  hit_later(*d, &group_);
  ASSERT_TRUE(d->is_rock);
  EXPECT_EQ(d->image.size(), (std::pair<int, int>(150, 120)));
}

TEST_F(RockDwarfTest, DwarfOutOfEveryGroupDoesNotTurn) {
  auto d = std::make_shared<RockDwarf>(kW, kH);
  place(*d, 500, 250);
  hit_later(*d, nullptr);
  EXPECT_FALSE(d->is_rock);
  EXPECT_EQ(d->life, 4);
}

TEST_F(RockDwarfTest, StoneHitsRaiseGrowingDustUntilItBreaks) {
  auto d = make_rock();
  hit_later(*d, &group_);
  ASSERT_TRUE(d->is_rock);
  EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 1);  // the turning hit is a dwarf hit

  struct Step {
    int life;
    double multiplier;
    bool breaks;
  };
  for (const Step& s : {Step{3, 2.0, false}, Step{2, 2.5, false}, Step{1, 3.0, false},
                        Step{0, 3.5, true}}) {
    test_support::stop_all_channels();
    const auto dust_before = all_of<DustEffect>(group_).size();
    hit_later(*d, &group_, 40, 40);
    EXPECT_EQ(d->life, s.life);
    EXPECT_EQ(d->last_hit_time, now_);
    // A stone hit never adds speed, even with a push of (40, 40).
    EXPECT_EQ(d->speed_x, 0.0);  // no push on a stone
    EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 0);
    EXPECT_EQ(plays_of(d->rock_punch_sound), s.breaks ? 0 : 1) << s.life;
    EXPECT_EQ(plays_of(d->rock_destroy_sound), s.breaks ? 1 : 0) << s.life;
    EXPECT_EQ(d->alive(), !s.breaks);
    const auto dust = all_of<DustEffect>(group_);
    ASSERT_EQ(dust.size(), dust_before + 1);
    // The multiplier follows 2.0 + 0.5 × (3 − life): life 3 gives 2.0 and life 0 gives 3.5. Life
    // −2 in the spent-dwarf test gives 4.5.
    EXPECT_DOUBLE_EQ(dust.back()->size_multiplier, s.multiplier);
    EXPECT_EQ(dust.back()->_layer, 2);
    // (600, 350) is the centre of the 200 × 200 stone at (500, 250); the stone stays where it
    // turned.
    EXPECT_EQ(dust.back()->center, (std::pair<double, double>(600, 350)));
  }
}

TEST_F(RockDwarfTest, CooldownHoldsForDwarfAndStone) {
  auto d = make_rock();
  hit_later(*d, &group_);
  ASSERT_TRUE(d->is_rock);
  at(now_ + 500);
  d->hit(10, 10, &group_);
  EXPECT_EQ(d->life, 4);
  // The turning hit itself raises no dust, and the hit blocked by the cool-down adds none.
  EXPECT_TRUE(all_of<DustEffect>(group_).empty());
  at(now_ + 501);
  d->hit(10, 10, &group_);
  EXPECT_EQ(d->life, 3);
}

TEST_F(RockDwarfTest, SpentDwarfTurnsAtMinusOneAndBreaksAtMinusTwo) {
  auto d = make_rock(0, 300);  // outside the safe area: hits do not turn it
  // At x = 0 the dwarf lies inside the left margin, so these hits spend its life without turning
  // it.
  for (int i = 0; i < 5; ++i) hit_later(*d, &group_, 0, 0);
  EXPECT_EQ(d->life, 0);
  EXPECT_FALSE(d->is_rock);
  // Moved into the safe area, the spent dwarf turns at life −1 and does not break on that hit. The
  // next stone hit, at −2, breaks it.
  place(*d, 500, 300);
  hit_later(*d, &group_);
  EXPECT_TRUE(d->is_rock);
  EXPECT_EQ(d->life, -1);
  test_support::stop_all_channels();
  hit_later(*d, &group_);
  EXPECT_EQ(d->life, -2);
  EXPECT_FALSE(d->alive());
  EXPECT_EQ(plays_of(d->rock_destroy_sound), 1);
  const auto dust = all_of<DustEffect>(group_);
  ASSERT_EQ(dust.size(), 1u);
  EXPECT_DOUBLE_EQ(dust[0]->size_multiplier, 4.5);
}

TEST_F(RockDwarfTest, StoneHitWithoutAGroupMakesNoDustButCounts) {
  auto d = make_rock();
  hit_later(*d, &group_);
  ASSERT_TRUE(d->is_rock);
  const auto count = group_.size();
  // With no group, the stone hit still takes a life and plays the punch, but adds nothing to any
  // group.
  hit_later(*d, nullptr);
  EXPECT_EQ(d->life, 3);
  EXPECT_EQ(plays_of(d->rock_punch_sound), 1);
  EXPECT_EQ(group_.size(), count);
  // An empty group given is still a group: it gets the dust.
  sprite::LayeredGroup empty;
  hit_later(*d, &empty);
  EXPECT_EQ(all_of<DustEffect>(empty).size(), 1u);
}

TEST_F(RockDwarfTest, StoneNeverMovesNorLeaves) {
  auto d = make_rock();
  hit_later(*d, &group_);
  ASSERT_TRUE(d->is_rock);
  d->speed_x = -900;  // even a speed forced onto it is ignored
  // Ten frames with a forced speed of −900 neither move the stone nor take it out of the group.
  for (int i = 0; i < 10; ++i) group_.update({&group_});
  EXPECT_TRUE(d->alive());
  EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(500, 250)));
}

}  // namespace
