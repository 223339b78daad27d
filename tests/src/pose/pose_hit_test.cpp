/*
 * Exercises Pose::check_collisions on a sprite group. Each sprite that implements HittableSprite
 * is asked can_be_hit. When a body part lies closer than its radius plus the sprite's half width,
 * the sprite is hit with that part's velocity and the group, and points from the part's speed are
 * added to the score passed in. ProbeSprite records each question and hit, and the fixture fills
 * body parts on a Pose with no landmarker.
 */
#include <functional>

#include <gtest/gtest.h>

#include "hittable_sprite.h"
#include "pose.h"

namespace {

// A sprite that records what the hit test asks of it.
class ProbeSprite : public HittableSprite {
 public:
  ProbeSprite(int cx, int cy, int width, bool hittable = true) : hittable_(hittable) {
    rect = media::Rect(0, 0, width, width);
    rect.set_center(cx, cy);
  }
  bool can_be_hit() override {
    ++asked;
    return hittable_;
  }
  void hit(double vx, double vy, sprite::LayeredGroup* group) override {
    hits.emplace_back(vx, vy);
    hit_group = group;
    if (on_hit) on_hit();
  }
  int asked = 0;
  std::vector<std::pair<double, double>> hits;
  sprite::LayeredGroup* hit_group = nullptr;
  std::function<void()> on_hit;

 private:
  bool hittable_;
};

class PoseHitTest : public ::testing::Test {
 protected:
  // One body part at (0, 0), its velocity given.
  void only_part(const std::string& name, int radius, std::pair<int, int> v) {
    pose.body_part_metrics = BodyPartMetrics{{name, {{0, 0}, radius}}};
    pose.body_part_velocities = {{name, v}};
  }
  std::shared_ptr<ProbeSprite> add(int cx, int cy, int width, bool hittable = true) {
    auto s = std::make_shared<ProbeSprite>(cx, cy, width, hittable);
    group.add(s);
    return s;
  }
  Pose pose{nullptr};
  sprite::LayeredGroup group;
};

TEST_F(PoseHitTest, TouchIsStrictlyInsideRadiusPlusRealHalfWidth) {
  struct Case {
    int distance, width;
    bool hit;
  };
  // Knee radius 40: width 150 gives 115, width 149 gives 114.5.
  for (const Case& c : {Case{115, 150, false}, Case{114, 150, true}, Case{114, 149, true}, Case{115, 149, false}}) {
    group.empty_group();
    only_part("left_knee", 40, {0, 0});
    auto s = add(c.distance, 0, c.width);
    // Pins the centre to (distance, 0) so that only the threshold decides each case.
    ASSERT_EQ(s->rect.center(), (std::pair{c.distance, 0}));
    pose.check_collisions(group, 0);
    EXPECT_EQ(s->hits.size(), c.hit ? 1u : 0u) << "distance " << c.distance << ", width " << c.width;
  }
}

TEST_F(PoseHitTest, PointsAreTheCutSpeedTimesMultiplier) {
  struct Case {
    std::pair<int, int> v;
    int points;
  };
  // {30, 40} has speed 50 and scores 5, {9, 0} scores nothing and {-19, 0} scores 1. So the speed
  // is cut to whole tens and its sign does not count, while the sprite gets the raw velocity.
  for (const Case& c : {Case{{0, 0}, 0}, Case{{9, 0}, 0}, Case{{10, 0}, 1}, Case{{30, 40}, 5}, Case{{-30, 40}, 5},
                       Case{{-19, 0}, 1}}) {
    group.empty_group();
    only_part("right_hand", 30, c.v);
    auto s = add(10, 10, 50);
    EXPECT_EQ(pose.check_collisions(group, 100), 100 + c.points) << c.v.first << ", " << c.v.second;
    ASSERT_EQ(s->hits.size(), 1u);
    EXPECT_EQ(s->hits[0], (std::pair<double, double>(c.v.first, c.v.second)));
    EXPECT_EQ(s->hit_group, &group);
  }
}

TEST_F(PoseHitTest, PartWithoutVelocityHitsWithZero) {
  only_part("left_foot", 30, {50, 0});
  pose.body_part_velocities.clear();
  auto s = add(0, 0, 20);
  EXPECT_EQ(pose.check_collisions(group, 7), 7);
  ASSERT_EQ(s->hits.size(), 1u);
  EXPECT_EQ(s->hits[0], (std::pair<double, double>(0, 0)));
}

TEST_F(PoseHitTest, FirstPartInMapOrderWins) {
  // left_hand and right_knee both reach the sprite, yet the score is 5 from left_hand's speed 50,
  // not 10 from right_knee's 100. A sprite takes one hit per call, from the first listed part that
  // touches it.
  pose.body_part_metrics = BodyPartMetrics{
      {"left_hand", {{100, 100}, 30}}, {"right_hand", {{900, 900}, 30}}, {"right_knee", {{105, 100}, 40}}};
  pose.body_part_velocities = {{"left_hand", {30, 40}}, {"right_hand", {0, 0}}, {"right_knee", {100, 0}}};
  auto s = add(100, 100, 60);
  EXPECT_EQ(pose.check_collisions(group, 0), 5);
  ASSERT_EQ(s->hits.size(), 1u);
  EXPECT_EQ(s->hits[0], (std::pair<double, double>(30, 40)));
}

TEST_F(PoseHitTest, CoolingDownSpriteIsNeitherTestedNorScored) {
  only_part("left_hand", 30, {100, 0});
  auto cooling = add(0, 0, 50, false);
  auto ready = add(5, 0, 50);
  auto far = add(500, 0, 50);
  // Only ready, 5 px away and within 30 + 25, is hit, for 100 / 10 = 10 points.
  EXPECT_EQ(pose.check_collisions(group, 0), 10);
  EXPECT_EQ(cooling->asked, 1);
  EXPECT_TRUE(cooling->hits.empty());
  EXPECT_EQ(ready->asked, 1);
  EXPECT_EQ(ready->hits.size(), 1u);
  EXPECT_EQ(far->asked, 1);
  EXPECT_TRUE(far->hits.empty());
}

TEST_F(PoseHitTest, WithoutMetricsNoSpriteIsAsked) {
  auto s = add(0, 0, 50);
  pose.body_part_velocities = {{"left_hand", {100, 0}}};
  EXPECT_EQ(pose.check_collisions(group, 42), 42);  // absent
  pose.body_part_metrics = BodyPartMetrics{};
  EXPECT_EQ(pose.check_collisions(group, 42), 42);  // empty
  EXPECT_EQ(s->asked, 0);
}

TEST_F(PoseHitTest, SpriteAddedByAHitWaitsForTheNextCall) {
  only_part("left_knee", 40, {0, 0});
  auto bomb = add(0, 0, 50);
  std::shared_ptr<ProbeSprite> explosion;
  bomb->on_hit = [&] {
    // Keeps the second call from adding another explosion when bomb is hit again.
    if (explosion) return;
    explosion = std::make_shared<ProbeSprite>(0, 0, 50);
    group.add(explosion);
  };
  pose.check_collisions(group, 0);
  ASSERT_TRUE(explosion);
  // Added during the first call yet not asked there: a call goes through the sprites the group
  // held when it began.
  EXPECT_EQ(explosion->asked, 0);
  pose.check_collisions(group, 0);
  EXPECT_EQ(explosion->asked, 1);
  EXPECT_EQ(bomb->asked, 2);
}

TEST_F(PoseHitTest, SpritesWithoutTheHitProtocolAreSkipped) {
  only_part("left_knee", 40, {20, 0});
  group.add(std::make_shared<sprite::Sprite>());
  auto s = add(0, 0, 50);
  // The plain sprite is passed over, and the probe scores 20 / 10 = 2.
  EXPECT_EQ(pose.check_collisions(group, 0), 2);
  EXPECT_EQ(s->hits.size(), 1u);
}

}  // namespace
