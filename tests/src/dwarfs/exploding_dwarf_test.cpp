/*
 * Checks ExplodingDwarf in KindTest's group_. It throws a Bomb centred under itself on its first
 * update, then again only after more than a second. It explodes on any touch with its own sound
 * and no cool-down, and explodes silently when it leaves the screen. A kill adds one explosion to
 * each group that held it.
 */
#include "effects/explosion.h"
#include "kind_test_support.h"

namespace {

using namespace kind_test;

class ExplodingDwarfTest : public KindTest {
 protected:
  std::shared_ptr<ExplodingDwarf> make_thrower() {
    auto d = std::make_shared<ExplodingDwarf>(kW, kH);
    group_.add(d);
    return d;
  }
};

TEST_F(ExplodingDwarfTest, FirstBombOnFirstUpdateCentredUnderTheDwarf) {
  at(20000);
  auto d = make_thrower();  // still hanging over its spawn edge
  EXPECT_FALSE(d->play_hit_sound);
  group_.update({&group_});
  auto bombs = all_of<Bomb>(group_);
  ASSERT_EQ(bombs.size(), 1u);
  EXPECT_EQ(bombs[0]->rect.centerx(), d->rect.centerx());
  EXPECT_EQ(bombs[0]->rect.bottom(), d->rect.bottom());
  EXPECT_EQ(bombs[0]->_layer, 1);
  // last_bomb_throw records the tick of the throw, which sets when the next one is due.
  EXPECT_EQ(d->last_bomb_throw, 20000);
  // Thrown during the group's update, it has not fallen yet.
  const int bomb_y = bombs[0]->rect.y;
  EXPECT_EQ(bomb_y + bombs[0]->rect.height(), d->rect.bottom());

  struct Step {
    std::uint32_t tick;
    std::size_t bombs;
  };
  // A throw is due only after more than 1000 ms: 21000 adds nothing, 21001 adds the second bomb,
  // 22001 nothing, 22002 the third. The loop stops early if the dwarf has left.
  for (const Step& s : {Step{21000, 1}, Step{21001, 2}, Step{22001, 2}, Step{22002, 3}}) {
    at(s.tick);
    group_.update({&group_});
    if (!d->alive()) break;
    EXPECT_EQ(all_of<Bomb>(group_).size(), s.bombs) << s.tick;
  }
  EXPECT_GT(bombs[0]->rect.y, bomb_y);
}

TEST_F(ExplodingDwarfTest, NoBombReachesAGroupThatWasNotGiven) {
  at(20000);
  auto d = make_thrower();
  d->update();
  EXPECT_EQ(d->last_bomb_throw, 20000);  // thrown, but dropped
  EXPECT_TRUE(all_of<Bomb>(group_).empty());
  sprite::LayeredGroup empty;
  at(21001);
  // Even with a throw due at 21001, passing a group that does not hold the dwarf adds nothing to
  // it.
  d->update({&empty});
  EXPECT_TRUE(empty.empty());
}

TEST_F(ExplodingDwarfTest, FirstTouchExplodesWithItsOwnSoundOnly) {
  at(20000);
  auto d = make_thrower();
  // The dwarf's 200 px box at (400, 200) puts the explosion centre at (500, 300).
  place(*d, 400, 200);
  d->last_hit_time = 20000;  // a cool-down would refuse now; this kind has none
  EXPECT_TRUE(d->can_be_hit());
  d->hit(10, 0, &group_);
  EXPECT_FALSE(d->alive());
  EXPECT_EQ(d->life, 0);
  EXPECT_EQ(plays_of(d->explosion_sound), 1);
  EXPECT_EQ(plays_of(*BaseDwarf::hit_sound()), 0);
  const auto explosions = all_of<Explosion>(group_);
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_EQ(explosions[0]->_layer, 2);
  EXPECT_EQ(explosions[0]->center, (std::pair<double, double>(500, 300)));
  EXPECT_EQ(explosions[0]->max_radius, 450);  // scale 1.5
}

TEST_F(ExplodingDwarfTest, LeavingTheScreenExplodesSilentlyAndStillThrowsItsBomb) {
  at(20000);
  auto d = make_thrower();
  place(*d, -199, 300, -2, 0);  // this step takes the right edge to -1
  group_.update({&group_});
  EXPECT_FALSE(d->alive());
  EXPECT_EQ(plays_of(d->explosion_sound), 0);
  const auto explosions = all_of<Explosion>(group_);
  ASSERT_EQ(explosions.size(), 1u);
  // The centre follows the rect after the step: x = -201 + 100 = -101 and y = 300 + 100 = 400.
  EXPECT_EQ(explosions[0]->center, (std::pair<double, double>(-101, 400)));
  EXPECT_EQ(explosions[0]->_layer, 2);
  EXPECT_EQ(all_of<Bomb>(group_).size(), 1u);
}

TEST_F(ExplodingDwarfTest, EveryGroupThatHeldItGetsAnExplosionOnce) {
  auto d = make_thrower();
  sprite::LayeredGroup second;
  second.add(d);
  // The first kill adds one explosion to each of the two groups. The second kill finds no group
  // left and adds nothing.
  d->kill();
  EXPECT_EQ(all_of<Explosion>(group_).size(), 1u);
  EXPECT_EQ(all_of<Explosion>(second).size(), 1u);
  d->kill();  // held by no group: nothing more
  EXPECT_EQ(group_.size(), 1u);
  EXPECT_EQ(second.size(), 1u);
}

}  // namespace
