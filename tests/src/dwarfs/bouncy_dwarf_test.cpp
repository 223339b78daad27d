/*
 * Checks BouncyDwarf against the kW by kH screen of the KindTest fixture. It starts with three
 * lives and bounces at its spawn edge, reversing and then restoring its speed. A corner flips both
 * axes with one sound, a push wholly past an edge removes it whatever its lives, and once its
 * lives are spent it flies off silently. plays_of counts plays since the last stop_all_channels,
 * so each check stops channels first.
 */
#include <set>
#include <string>

#include "kind_test_support.h"

namespace {

using namespace kind_test;
using BouncyDwarfTest = KindTest;

TEST_F(BouncyDwarfTest, BouncesTwiceOnArrivalFromEverySide) {
  std::set<std::string> sides;
  // Seeds are tried until all four spawn edges have been seen, giving up after seed 199.
  for (std::uint64_t seed = 1; sides.size() < 4 && seed < 200; ++seed) {
    random_gen::seed(seed);
    sprite::LayeredGroup group;
    auto d = std::make_shared<BouncyDwarf>(kW, kH);
    group.add(d);
    EXPECT_EQ(d->life, 3);
    // The spawn edge and the speed along the axis that crosses it.
    std::string side;
    double* speed = nullptr;
    // The spawn edge is the one the rect sits flush against from outside, such as right() == 0 for
    // the left edge.
    if (d->rect.right() == 0) side = "left", speed = &d->speed_x;
    else if (d->rect.left() == kW) side = "right", speed = &d->speed_x;
    else if (d->rect.bottom() == 0) side = "top", speed = &d->speed_y;
    else side = "bottom", speed = &d->speed_y;
    sides.insert(side);
    const double inward = *speed;

    // The first update reverses the inward speed and the second restores it. Each plays one bounce
    // sound and leaves the rect flush with the spawn edge.
    for (double sign : {-1.0, 1.0}) {
      test_support::stop_all_channels();
      group.update({&group});
      ASSERT_TRUE(d->alive()) << side;
      EXPECT_EQ(*speed, sign * inward) << side;
      EXPECT_EQ(plays_of(d->bounce_sound), 1) << side;
      const int edge = side == "left"    ? d->rect.left()
                       : side == "right" ? d->rect.right() - kW
                       : side == "top"   ? d->rect.top()
                                         : d->rect.bottom() - kH;
      EXPECT_EQ(edge, 0) << side;
    }
  }
  EXPECT_EQ(sides.size(), 4u);
}

TEST_F(BouncyDwarfTest, CornerBouncesBothAxesWithOneSound) {
  struct Case {
    int x, y;
    double vx, vy;
    int want_x, want_y;
  };
  // In the first case the step from (3, 2) by (-5, -4) would reach (-2, -2) and is clamped to (0,
  // 0). In the second, the 200 px box passes both far edges and is clamped to (kW - 200, kH -
  // 200).
  for (const Case& c : {Case{3, 2, -5, -4, 0, 0}, Case{kW - 198, kH - 199, 4, 3, kW - 200, kH - 200}}) {
    test_support::stop_all_channels();
    auto d = std::make_shared<BouncyDwarf>(kW, kH);
    place(*d, c.x, c.y, c.vx, c.vy);
    d->update();
    EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(c.want_x, c.want_y)));
    EXPECT_EQ(d->speed_x, -c.vx);
    EXPECT_EQ(d->speed_y, -c.vy);
    EXPECT_EQ(plays_of(d->bounce_sound), 1);
  }
}

TEST_F(BouncyDwarfTest, NoBounceNoSoundInsideTheScreen) {
  auto d = std::make_shared<BouncyDwarf>(kW, kH);
  place(*d, 500, 300, 3.5, -2.5);
  d->update();
  // From (500, 300) with speed (3.5, -2.5) the box lands at (503, 297), well inside, so there is
  // no flip and no sound.
  EXPECT_EQ(d->rect.topleft(), (std::pair<int, int>(503, 297)));
  EXPECT_EQ(d->speed_x, 3.5);
  EXPECT_EQ(plays_of(d->bounce_sound), 0);
}

TEST_F(BouncyDwarfTest, PushedWhollyPastAnEdgeLeavesDespiteLives) {
  sprite::LayeredGroup group;
  auto d = std::make_shared<BouncyDwarf>(kW, kH);
  group.add(d);
  // A step of -300 from x = 10 carries the box wholly past the left edge, so it is removed with
  // all three lives left.
  place(*d, 10, 300, -300, 0);
  group.update({&group});
  EXPECT_FALSE(d->alive());
  EXPECT_TRUE(group.empty());
  EXPECT_EQ(d->life, 3);
  // The clamp still ran on the removed dwarf; it stays out of the group.
  EXPECT_EQ(d->rect.left(), 0);
  group.update({&group});
  EXPECT_TRUE(group.empty());
}

TEST_F(BouncyDwarfTest, FliesOutAfterItsThirdLife) {
  sprite::LayeredGroup group;
  auto d = std::make_shared<BouncyDwarf>(kW, kH);
  group.add(d);
  // The hits are 501 ms apart, just over the 500 ms cool-down, so each one takes a life.
  for (std::uint32_t t : {20000u, 20501u, 21002u}) {
    at(t);
    d->hit(0, 0, &group);
  }
  EXPECT_EQ(d->life, 0);
  test_support::stop_all_channels();
  place(*d, 4, 300, -5, 0);
  int frames = 0;
  while (d->alive() && frames < 100) {
    group.update({&group});
    ++frames;
    EXPECT_EQ(plays_of(d->bounce_sound), 0);
  }
  EXPECT_FALSE(d->alive());
  // From x = 4 at 5 px a frame, the right edge passes 0 on frame 41.
  EXPECT_EQ(frames, 41);
}

}  // namespace
