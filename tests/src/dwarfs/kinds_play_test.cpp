#include "kind_test_support.h"
#include "media/event.h"
#include "scripted_play.h"

namespace {

using namespace kind_test;

class KindsPlayTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    media::event::clear();
    screen_ = media::Surface::create(kW, kH);
  }
  void TearDown() override {
    media::time::set_timer(DwarfAttackGame::SPAWN_DWARF_EVENT, 0);
    media::event::clear();
    KindTest::TearDown();
  }

  media::Surface screen_;
};

// A seeded minute of play: every kind spawns, the hand reaches one of each,
// and the stone, a painted trail, a bomb and an explosion share a frame.
TEST_F(KindsPlayTest, EveryKindSpawnsAndIsHitInPlay) {
  random_gen::seed(2024);
  test_support::ScriptedPlay play(screen_, kW, kH, 20000);
  play.save_thrower_for_last();
  bool all_together = false;
  for (int i = 0; i < 60 * 60 && !(all_together && play.hit.size() == ALL_DWARFS.size()); ++i) {
    play.frame();
    all_together |= play.contents().all();
  }
  std::set<std::string> kinds;
  for (const auto& k : ALL_DWARFS) kinds.insert(k.name);
  EXPECT_EQ(play.spawned, kinds);
  EXPECT_EQ(play.hit, kinds);
  EXPECT_TRUE(all_together);
  EXPECT_GT(play.scene().score, 0);
}

}  // namespace
