/*
 * Tests behaviour shared by dwarf kinds through Dwarf2 and Bomb. It covers the shared hit sound
 * loaded only once, the 500 ms hit cool-down, pushes scaled by the global speed multiplier and
 * removal on crossing off the screen. It also covers bomb size, fall and explosion, and the
 * ALL_DWARFS spawn list. The PlayStateTest fixture is reseeded with 11 so spawn draws repeat.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dwarfs/dwarfs.h"
#include "effects/explosion.h"
#include "media/error.h"
#include "media/time.h"
#include "play_state_test.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

class DwarfsTest : public test_support::PlayStateTest {
 protected:
  void SetUp() override {
    PlayStateTest::SetUp();
    random_gen::seed(11);
  }
};

TEST_F(DwarfsTest, HitSoundLoadedByFirstDwarfOnly) {
  // The shared sound is cleared so the next construction must load it. With dwarf.mp3 gone that
  // construction throws, and the slot stays empty.
  BaseDwarf::hit_sound().reset();
  assets_.remove("dwarf.mp3");
  EXPECT_THROW(Dwarf2(kW, kH), media::MediaError);
  EXPECT_EQ(BaseDwarf::hit_sound(), nullptr);

  // Once the file exists again, the first dwarf loads it. After it is removed, later dwarfs and
  // bombs still build and share the same pointer.
  test_support::write_sound(assets_.assets() / "dwarf.mp3", 500);
  auto first = std::make_shared<Dwarf2>(kW, kH);
  const media::Sound* loaded = BaseDwarf::hit_sound().get();
  ASSERT_NE(loaded, nullptr);
  assets_.remove("dwarf.mp3");  // later dwarfs and bombs must not need it
  auto second = std::make_shared<Dwarf2>(kW, kH);
  auto bomb = std::make_shared<Bomb>(kW, kH);
  EXPECT_EQ(BaseDwarf::hit_sound().get(), loaded);
}

TEST_F(DwarfsTest, SecondHitWithinCooldownChangesNothing) {
  auto d = std::make_shared<Dwarf2>(kW, kH);
  d->speed_x = 1.0;
  d->speed_y = 1.0;
  media::time::set_manual_ticks(20000);
  // The push adds half of (10, -4) to the speed (1, 1), giving (6, -1), and takes a life.
  d->hit(10, -4, nullptr);
  EXPECT_EQ(d->life, 0);
  EXPECT_DOUBLE_EQ(d->speed_x, 6.0);
  EXPECT_DOUBLE_EQ(d->speed_y, -1.0);
  EXPECT_TRUE(test_support::is_playing(*BaseDwarf::hit_sound()));

  test_support::stop_all_channels();
  // A hit exactly 500 ms after the last one is refused: no life lost, no push, no sound.
  media::time::set_manual_ticks(20500);
  d->hit(10, -4, nullptr);
  EXPECT_EQ(d->life, 0);
  EXPECT_DOUBLE_EQ(d->speed_x, 6.0);
  EXPECT_DOUBLE_EQ(d->speed_y, -1.0);
  EXPECT_FALSE(test_support::is_playing(*BaseDwarf::hit_sound()));

  // One ms later the hit is accepted: life drops to -1 and speed_x rises to 11.
  media::time::set_manual_ticks(20501);
  d->hit(10, -4, nullptr);
  EXPECT_EQ(d->life, -1);
  EXPECT_DOUBLE_EQ(d->speed_x, 11.0);
}

TEST_F(DwarfsTest, PushScalesWithMultiplierAndIgnoresSoundFlag) {
  struct Case {
    double multiplier;
    bool sound;
    double dx, dy;
  };
  // The push is half the hit vector times the multiplier: (10, -4) gives (5, -2), and at 1.1 it
  // gives (5.5, -2.2). play_hit_sound only mutes the sound.
  for (const Case& c : {Case{1.0, true, 5.0, -2.0}, Case{1.1, true, 5.5, -2.2},
                        Case{1.0, false, 5.0, -2.0}}) {
    test_support::stop_all_channels();
    MovableMixin::speed_multiplier = c.multiplier;
    auto d = std::make_shared<Dwarf2>(kW, kH);
    d->play_hit_sound = c.sound;
    const double vx = d->speed_x, vy = d->speed_y;
    d->hit(10, -4, nullptr);
    EXPECT_DOUBLE_EQ(d->speed_x - vx, c.dx);
    EXPECT_DOUBLE_EQ(d->speed_y - vy, c.dy);
    EXPECT_EQ(d->life, 0);
    EXPECT_EQ(test_support::is_playing(*BaseDwarf::hit_sound()), c.sound);
  }
}

TEST_F(DwarfsTest, RemovedInTheUpdateThatTakesItOffScreen) {
  struct Case {
    int x, y;
    double vx, vy;
  };
  // Each first step ends touching an edge from outside; the second crosses it.
  const std::vector<Case> cases = {
      {-199, 100, -1, 0}, {kW - 1, 100, 1, 0}, {100, -199, 0, -1}, {100, kH - 1, 0, 1}};
  for (const auto& c : cases) {
    sprite::LayeredGroup group;
    auto d = std::make_shared<Dwarf2>(kW, kH);
    group.add(d);
    d->rect.x = c.x;
    d->rect.y = c.y;
    d->speed_x = c.vx;
    d->speed_y = c.vy;
    // The dwarf is 200 px wide and tall. After this step it still touches the screen from outside;
    // the second step crosses the edge, and the group's update removes it in that same call.
    group.update({&group});
    EXPECT_TRUE(d->alive()) << c.x << "," << c.y;
    group.update({&group});
    EXPECT_FALSE(d->alive()) << c.x << "," << c.y;
    EXPECT_TRUE(group.empty());
  }
}

TEST_F(DwarfsTest, BombSizeAndFallSpeed) {
  // The bomb side is 100 px times UI_SCALE, cut to an int: 800/1080 × 100 ≈ 74.07 gives 74.
  const std::vector<std::pair<double, int>> sizes = {{1.0, 100}, {0.75, 75}, {800.0 / 1080, 74}};
  for (const auto& [scale, side] : sizes) {
    settings::UI_SCALE = scale;
    random_gen::seed(5);
    auto b = std::make_shared<Bomb>(kW, kH);
    EXPECT_EQ(b->rect, media::Rect(0, 0, side, side)) << scale;
    EXPECT_EQ(b->image.width(), side);
    EXPECT_EQ(b->image.height(), side);
    // The fall speed is the draw after the spawn draws, which a plain dwarf
    // of the same base size makes alike.
    random_gen::seed(5);
    std::make_shared<Dwarf2>(kW, kH);
    // After replaying Dwarf2's spawn draws from the same seed, the next randint(3, 6) must equal
    // the bomb's fall speed.
    EXPECT_EQ(b->speed_y, static_cast<double>(random_gen::randint(3, 6)));
    EXPECT_EQ(b->_layer, 1);
  }
}

TEST_F(DwarfsTest, BombFallSpeedIgnoresMultiplier) {
  MovableMixin::speed_multiplier = 1.7;
  // At multiplier 1.7 every fall speed is still a whole number from 3 to 6.
  for (int i = 0; i < 50; ++i) {
    auto b = std::make_shared<Bomb>(kW, kH);
    EXPECT_GE(b->speed_y, 3.0);
    EXPECT_LE(b->speed_y, 6.0);
    EXPECT_EQ(b->speed_y, static_cast<int>(b->speed_y));
  }
}

TEST_F(DwarfsTest, BombLeavesSilentlyOnceBelowTheScreen) {
  sprite::LayeredGroup group;
  auto b = std::make_shared<Bomb>(kW, kH);
  group.add(b);
  b->rect.x = 300;
  b->speed_y = 6;
  media::time::set_manual_ticks(20000);  // a bomb ignores the hit cool-down anyway
  EXPECT_TRUE(b->can_be_hit());
  // 120 steps of 6 px bring the top from 0 to exactly 720 while the bomb is still alive. The next
  // update takes it off, with no explosion sound.
  for (int i = 1; i <= 120; ++i) group.update({&group});
  EXPECT_EQ(b->rect.top(), 720);
  EXPECT_EQ(b->rect.x, 300);
  EXPECT_TRUE(b->alive());
  group.update({&group});
  EXPECT_FALSE(b->alive());
  EXPECT_TRUE(group.empty());
  EXPECT_FALSE(test_support::is_playing(*b->explosion_sound));
}

TEST_F(DwarfsTest, BombHitExplodesOnlyIntoANonEmptyGroup) {
  enum class Target { None, Empty, Play };
  // The bomb dies in every case with its life unchanged, plays its explosion and never the hit
  // sound. Only a group that holds other sprites receives the explosion.
  for (Target target : {Target::None, Target::Empty, Target::Play}) {
    test_support::stop_all_channels();
    sprite::LayeredGroup play, empty;
    auto other = std::make_shared<Dwarf2>(kW, kH);
    auto b = std::make_shared<Bomb>(kW, kH);
    play.add(other);
    play.add(b);
    b->rect.x = 400;
    b->rect.y = 300;
    const int life = b->life;
    sprite::LayeredGroup* group =
        target == Target::None ? nullptr : (target == Target::Empty ? &empty : &play);
    b->hit(25, 30, group);

    EXPECT_FALSE(b->alive());
    EXPECT_EQ(b->life, life);
    EXPECT_TRUE(test_support::is_playing(*b->explosion_sound));
    EXPECT_FALSE(test_support::is_playing(*BaseDwarf::hit_sound()));
    EXPECT_TRUE(empty.empty());
    const auto sprites = play.sprites();
    if (target == Target::Play) {
      ASSERT_EQ(sprites.size(), 2u);
      auto* explosion = dynamic_cast<Explosion*>(sprites[1].get());
      ASSERT_NE(explosion, nullptr);
      EXPECT_EQ(explosion->_layer, 2);
      // The explosion is centred on the bomb's 100 px box at (400 + 50, 300 + 50), whatever the
      // hit vector.
      EXPECT_EQ(explosion->center, (std::pair<double, double>(450, 350)));
    } else {
      ASSERT_EQ(sprites.size(), 1u);
      EXPECT_EQ(sprites[0], other);
    }
  }
}

TEST_F(DwarfsTest, SpawnListBuildsDwarfsNeverBombs) {
  ASSERT_FALSE(ALL_DWARFS.empty());
  std::set<std::string> names;
  // Each entry must build a non-bomb on layer 1 whose kind_name matches the entry. The set then
  // shows the names are unique.
  for (const auto& kind : ALL_DWARFS) {
    auto d = kind.make(kW, kH);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->_layer, 1) << kind.name;
    EXPECT_EQ(dynamic_cast<Bomb*>(d.get()), nullptr) << kind.name;
    EXPECT_EQ(kind.name, d->kind_name());
    names.insert(kind.name);
  }
  EXPECT_EQ(names.size(), ALL_DWARFS.size());
}

}  // namespace
