/*
 * Tests a dwarf kind that vanishes once its cool-down has passed since last_teleport. On vanishing
 * it leaves an inward burst and a sound, and it stays hidden for more than 500 ms while it can
 * still be hit. It then reappears wholly on screen at a point drawn when it vanished, with an
 * outward burst and a newly drawn cool-down. make_trickster sets the clock to 10 s before
 * building, so the vanishing update comes at 10000 + cool-down + 1. Draw order is checked by
 * re-seeding the generator and replaying the same draws by hand.
 */
#include "effects/teleport_effect.h"
#include "kind_test_support.h"

namespace {

using namespace kind_test;

class TricksterDwarfTest : public KindTest {
 protected:
  // A trickster built at 10 s, in a play group that also holds a plain dwarf.
  std::shared_ptr<TricksterDwarf> make_trickster(int x = 500, int y = 250, double vx = 2,
                                                 double vy = 1) {
    // The constructor stamps last_teleport with the current time, so the clock must be set first.
    at(10000);
    return in_play<TricksterDwarf>(x, y, vx, vy);
  }
};

TEST_F(TricksterDwarfTest, CooldownIsDrawnAfterTheSpawnDraws) {
  random_gen::seed(42);
  auto plain = std::make_shared<Dwarf2>(kW, kH);
  // A plain dwarf is built first from seed 42, so the next draw is the one made after a plain
  // dwarf's spawn draws. The trickster built from the same seed must make the same spawn draws and
  // then draw its cool-down.
  const long long expected = random_gen::randint(2000, 5000);
  random_gen::seed(42);
  auto d = std::make_shared<TricksterDwarf>(kW, kH);
  EXPECT_EQ(d->teleport_cooldown, expected);
  EXPECT_EQ(d->last_teleport, 10000);
  EXPECT_FALSE(d->is_teleporting);
}

TEST_F(TricksterDwarfTest, VanishesHidesForMoreThan500msAndReappears) {
  auto d = make_trickster();
  const std::uint32_t vanish = 10000 + static_cast<std::uint32_t>(d->teleport_cooldown) + 1;

  at(vanish - 1);  // exactly the cool-down: still flying
  group_.update({&group_});
  EXPECT_FALSE(d->is_teleporting);
  // One plain step from (500, 250) at speed (2, 1).
  EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(502, 251)));

  // The vanishing: burst inward on layer 2 at the centre, sound, invisible.
  // Its draws come first, then the reappearance point, x before y.
  const std::uint64_t seed = 99;
  random_gen::seed(seed);
  at(vanish);
  group_.update({&group_});
  ASSERT_TRUE(d->is_teleporting);
  EXPECT_EQ(d->teleport_timer, vanish);
  EXPECT_EQ(d->last_teleport, vanish);
  EXPECT_EQ(d->image.get_alpha(), 0);
  EXPECT_EQ(plays_of(d->teleport_sound), 1);
  auto bursts = all_of<TeleportEffect>(group_);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_FALSE(bursts[0]->reverse);
  EXPECT_EQ(bursts[0]->_layer, 2);
  // The vanishing update still moves the dwarf one more step, to (504, 252), before the burst;
  // 604, 352 is the centre of that 200 × 200 rectangle.
  EXPECT_EQ(bursts[0]->center, (std::pair<double, double>(604, 352)));
  random_gen::seed(seed);
  // The burst's own draws are replayed first. Then x is drawn from 0..kW − 200, and y from 0..kH −
  // 200.
  TeleportEffect replay({604, 352});
  const long long want_x = random_gen::randint(0, kW - 200);
  const long long want_y = random_gen::randint(0, kH - 200);
  EXPECT_EQ(d->reappear_pos, (std::pair<int, int>(int(want_x), int(want_y))));

  // Invisible: no movement, even when moved far off screen by its speed.
  d->speed_x = -5000;
  at(vanish + 500);
  group_.update({&group_});
  EXPECT_TRUE(d->is_teleporting);
  EXPECT_TRUE(d->alive());
  // Still at the spot where it vanished, despite the speed of −5000.
  EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(504, 252)));

  // Only the reappearance sound is counted from here.
  test_support::stop_all_channels();
  at(vanish + 501);
  group_.update({&group_});
  EXPECT_FALSE(d->is_teleporting);
  EXPECT_EQ(d->rect.topleft(), d->reappear_pos);
  EXPECT_EQ(d->image.get_alpha(), 255);
  EXPECT_EQ(plays_of(d->teleport_sound), 1);
  // The new cool-down is drawn from 2000..5000 ms.
  EXPECT_GE(d->teleport_cooldown, 2000);
  EXPECT_LE(d->teleport_cooldown, 5000);
  bursts = all_of<TeleportEffect>(group_);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_TRUE(bursts[1]->reverse);
  EXPECT_EQ(bursts[1]->_layer, 2);
  const auto [cx, cy] = d->rect.center();
  // The outward burst is centred on the rectangle at its new place.
  EXPECT_EQ(bursts[1]->center, (std::pair<double, double>(cx, cy)));
}

TEST_F(TricksterDwarfTest, InvisibleDwarfIsHitWhereItVanished) {
  auto d = make_trickster();
  at(10000 + static_cast<std::uint32_t>(d->teleport_cooldown) + 1);
  group_.update({&group_});
  ASSERT_TRUE(d->is_teleporting);
  EXPECT_TRUE(d->can_be_hit());
  d->hit(10, 0, &group_);
  EXPECT_EQ(d->life, 0);
  // A hit during the vanishing works as on a visible dwarf: 2 + 10/2 = 7.
  EXPECT_EQ(d->speed_x, 7.0);
  EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 1);
}

TEST_F(TricksterDwarfTest, ReappearsWhollyOnScreen) {
  // With no speed, only the drawn reappearance point decides where the dwarf lands. Over 300
  // rounds, the 200 × 200 rectangle must always fit within 1280 × 720.
  auto d = make_trickster(500, 250, 0, 0);
  std::uint32_t t = 10000;
  for (int i = 0; i < 300; ++i) {
    t += static_cast<std::uint32_t>(d->teleport_cooldown) + 1;
    at(t);
    d->update();
    ASSERT_TRUE(d->is_teleporting);
    t += 501;
    at(t);
    d->update();
    ASSERT_FALSE(d->is_teleporting);
    ASSERT_GE(d->rect.left(), 0);
    ASSERT_GE(d->rect.top(), 0);
    ASSERT_LE(d->rect.right(), kW);
    ASSERT_LE(d->rect.bottom(), kH);
  }
}

TEST_F(TricksterDwarfTest, LeavingInTheVanishingFrameStillBurstsAndSounds) {
  // One step takes the right edge from 0 to -1: off screen.
  auto d = make_trickster(-200, 300, -1, 0);
  // The step that takes the dwarf off screen and the vanishing happen in the same update; the
  // burst and the sound still come.
  at(10000 + static_cast<std::uint32_t>(d->teleport_cooldown) + 1);
  group_.update({&group_});
  EXPECT_FALSE(d->alive());
  EXPECT_TRUE(d->is_teleporting);
  EXPECT_EQ(all_of<TeleportEffect>(group_).size(), 1u);
  EXPECT_EQ(plays_of(d->teleport_sound), 1);
}

TEST_F(TricksterDwarfTest, NoBurstWithoutANonEmptyGroup) {
  at(10000);
  auto d = std::make_shared<TricksterDwarf>(kW, kH);
  place(*d, 500, 250);
  sprite::LayeredGroup empty;
  at(10000 + static_cast<std::uint32_t>(d->teleport_cooldown) + 1);
  // Given only an empty group, the dwarf still vanishes and sounds, but the group gets no burst.
  d->update({&empty});
  EXPECT_TRUE(d->is_teleporting);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(plays_of(d->teleport_sound), 1);
}

}  // namespace
