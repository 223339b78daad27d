/*
 * Tests a dwarf kind that snorts when built. On its first hit it whinnies, takes the usual push
 * plus an upward push of 30 times the speed multiplier, and starts a rainbow trail at the bottom
 * of its group. Later hits take no life and add no push. Touches through Pose still score once per
 * cool-down, timed from the first hit. While a trail exists, each update that moves the dwarf adds
 * one segment, from its last centre to its new one.
 */
#include "effects/rainbow_trail.h"
#include "kind_test_support.h"
#include "pose.h"

namespace {

using namespace kind_test;

class UnicornDwarfTest : public KindTest {
 protected:
  // A unicorn at (x, y) in a play group that also holds a plain dwarf.
  std::shared_ptr<UnicornDwarf> make_unicorn(int x = 500, int y = 250) {
    return in_play<UnicornDwarf>(x, y);
  }

  static media::Vec2 centre(const BaseDwarf& d) {
    // The centre as a double vector, the form last_pos and the trail segments hold.
    return {double(d.rect.centerx()), double(d.rect.centery())};
  }
};

TEST_F(UnicornDwarfTest, SnortsWhenBuilt) {
  auto d = std::make_shared<UnicornDwarf>(kW, kH);
  EXPECT_EQ(plays_of(d->snort_sound), 1);
  EXPECT_EQ(d->whinny_sounds.size(), 2u);
  EXPECT_FALSE(d->is_hit);
  // last_pos stays empty until the first hit.
  EXPECT_FALSE(d->last_pos);
  EXPECT_EQ(d->rainbow_trail, nullptr);
}

TEST_F(UnicornDwarfTest, FirstHitWhinniesIsThrownUpAndStartsATrail) {
  auto d = make_unicorn();
  test_support::stop_all_channels();
  at(20000);
  const std::uint64_t seed = 5;
  random_gen::seed(seed);
  d->hit(10, 4, &group_);
  random_gen::seed(seed);
  // Replaying from the same seed picks the same whinny, so the choice must be the hit's first
  // draw.
  const auto& whinny = random_gen::choice(d->whinny_sounds);
  EXPECT_EQ(plays_of(whinny), 1);
  EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 1);
  EXPECT_EQ(d->life, 0);
  // The push adds half the hit: 0 + 10/2 = 5 and 0 + 4/2 = 2, then −30 goes on the vertical speed.
  EXPECT_DOUBLE_EQ(d->speed_x, 5.0);
  EXPECT_DOUBLE_EQ(d->speed_y, 2.0 - 30.0);
  EXPECT_TRUE(d->is_hit);
  EXPECT_EQ(d->last_pos, centre(*d));
  ASSERT_NE(d->rainbow_trail, nullptr);
  // The trail sits on layer 0.
  EXPECT_EQ(d->rainbow_trail->_layer, 0);
  // Beneath every dwarf: first in the group.
  EXPECT_EQ(group_.sprites().front(), d->rainbow_trail);
}

TEST_F(UnicornDwarfTest, UpwardPushScalesWithTheSpeedMultiplier) {
  MovableMixin::speed_multiplier = 1.1;
  auto d = make_unicorn();
  at(20000);
  d->hit(0, 0, &group_);
  // The upward push is scaled: −30 × 1.1 = −33.
  EXPECT_DOUBLE_EQ(d->speed_y, -30 * 1.1);
  EXPECT_DOUBLE_EQ(d->speed_x, 0.0);
}

TEST_F(UnicornDwarfTest, NoTrailWithoutANonEmptyGroupAndLaterHitsChangeNothing) {
  enum class Target { None, Empty };
  // Both a missing group and an empty one must give no trail, while the first hit still counts in
  // full.
  for (Target target : {Target::None, Target::Empty}) {
    test_support::stop_all_channels();
    auto d = std::make_shared<UnicornDwarf>(kW, kH);
    place(*d, 500, 250);
    sprite::LayeredGroup empty;
    sprite::LayeredGroup* group = target == Target::None ? nullptr : &empty;
    at(20000);
    d->hit(0, 0, group);
    EXPECT_EQ(plays_of(d->whinny_sounds[0]) + plays_of(d->whinny_sounds[1]), 1);
    EXPECT_EQ(d->life, 0);
    EXPECT_DOUBLE_EQ(d->speed_y, -30.0);
    EXPECT_EQ(d->rainbow_trail, nullptr);
    EXPECT_TRUE(empty.empty());

    test_support::stop_all_channels();
    at(21000);
    // A second hit 1 s later takes no life, adds no push and plays no whinny.
    d->hit(20, 20, group);
    EXPECT_EQ(d->life, 0);
    EXPECT_DOUBLE_EQ(d->speed_y, -30.0);
    EXPECT_EQ(plays_of(d->whinny_sounds[0]) + plays_of(d->whinny_sounds[1]), 0);
    // An upward speed makes the update move the dwarf, so a trail would be painted if one existed.
    d->speed_y = -3;
    d->update({group});
    EXPECT_EQ(d->rainbow_trail, nullptr);
  }
}

TEST_F(UnicornDwarfTest, LaterTouchesScoreButChangeNothing) {
  auto d = make_unicorn(500, 250);
  Pose pose(nullptr);
  pose.pose_found = true;
  const auto [cx, cy] = d->rect.center();
  // The hand sits on the dwarf's centre with radius 30, so it touches the dwarf.
  pose.body_part_metrics = BodyPartMetrics{{"left_hand", {{cx, cy}, 30}}};
  pose.body_part_velocities = {{"left_hand", {30, 40}}};  // speed 50: 5 points

  at(20000);
  int score = pose.check_collisions(group_, 0);
  EXPECT_EQ(score, 5);
  EXPECT_TRUE(d->is_hit);
  const double vx = d->speed_x, vy = d->speed_y;
  const auto stamp = d->last_hit_time;
  test_support::stop_all_channels();

  at(20500);  // still cooling down: no touch at all
  EXPECT_EQ(pose.check_collisions(group_, score), score);
  at(20501);
  score = pose.check_collisions(group_, score);
  // 501 ms after the first hit the touch counts again and scores 5 more.
  EXPECT_EQ(score, 10);
  at(21000);
  // This is only 499 ms after the touch at 20501, yet it scores, because the cool-down is still
  // timed from 20000.
  score = pose.check_collisions(group_, score);
  EXPECT_EQ(score, 15);  // the stamp was never renewed
  EXPECT_EQ(d->life, 0);
  EXPECT_EQ(d->speed_x, vx);
  EXPECT_EQ(d->speed_y, vy);
  EXPECT_EQ(d->last_hit_time, stamp);
  EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 0);
  EXPECT_EQ(plays_of(d->whinny_sounds[0]) + plays_of(d->whinny_sounds[1]), 0);
}

TEST_F(UnicornDwarfTest, PaintsOneGaplessSegmentPerFrameThatMoved) {
  auto d = make_unicorn(500, 250);
  at(20000);
  d->hit(0, 0, &group_);
  const media::Vec2 hit_centre = centre(*d);
  auto trail = d->rainbow_trail;
  ASSERT_NE(trail, nullptr);

  d->speed_x = 0;
  d->speed_y = 0;
  group_.update({&group_});
  // An update that does not move the dwarf adds no segment.
  EXPECT_TRUE(trail->segments.empty());  // did not move

  d->speed_x = 4;
  d->speed_y = -3;
  group_.update({&group_});
  ASSERT_EQ(trail->segments.size(), 1u);
  EXPECT_EQ(trail->segments[0].first, hit_centre);
  EXPECT_EQ(trail->segments[0].second, centre(*d));

  d->speed_x = 0;
  d->speed_y = 0;
  // A still frame between two moves adds nothing, and the next segment starts where the last one
  // ended.
  group_.update({&group_});
  d->speed_x = 5;
  group_.update({&group_});
  ASSERT_EQ(trail->segments.size(), 2u);
  EXPECT_EQ(trail->segments[1].first, trail->segments[0].second);
  EXPECT_EQ(trail->segments[1].second, centre(*d));
}

TEST_F(UnicornDwarfTest, LastSegmentReachesWhereItLeftTheScreen) {
  // Starting at x = kW − 10 with speed 20, one update takes the rectangle to kW + 10. Its centre
  // is then at (kW + 110, 350), off screen.
  auto d = make_unicorn(kW - 10, 250);
  at(20000);
  d->hit(0, 0, &group_);
  d->speed_x = 20;
  d->speed_y = 0;
  group_.update({&group_});
  EXPECT_FALSE(d->alive());
  ASSERT_EQ(d->rainbow_trail->segments.size(), 1u);
  EXPECT_EQ(d->rainbow_trail->segments[0].second, media::Vec2(kW + 110, 350));
  // The trail stays alive after the dwarf has left.
  EXPECT_TRUE(d->rainbow_trail->alive());  // the trail outlives it
}

}  // namespace
