/*
 * Tests JokerDwarf. It spawns at 1.8 times the speed a plain dwarf draws from the same seed, with
 * a spiral start angle taken from the tick. It laughs once, on its first on-screen update, and
 * takes spiral steps cut toward zero. It spins 5° a frame using turned pictures shared through
 * TurnedPictureCache, which keeps to a byte budget by dropping the picture used longest ago.
 */
#include <cmath>
#include <numbers>

#include <vector>

#include "asset_store.h"
#include "kind_test_support.h"
#include "media/transform.h"
#include "turned_picture_cache.h"

namespace {

using namespace kind_test;
using JokerDwarfTest = KindTest;

TEST_F(JokerDwarfTest, FliesAtBoostedSpawnSpeedFromAClockAngle) {
  at(10000);
  // Both kinds are built from seed 3, so their spawn draws match and only the 1.8 boost differs.
  random_gen::seed(3);
  auto plain = std::make_shared<Dwarf2>(kW, kH);
  random_gen::seed(3);
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  EXPECT_DOUBLE_EQ(joker->speed_x, plain->speed_x * 1.8);
  EXPECT_DOUBLE_EQ(joker->speed_y, plain->speed_y * 1.8);
  // 10000 ms mod 360 = 280 degrees.
  EXPECT_DOUBLE_EQ(joker->spiral_angle, 280 * std::numbers::pi / 180);
  EXPECT_EQ(joker->life, 1);
  EXPECT_EQ(joker->original_image.size(), (std::pair<int, int>(200, 200)));
}

TEST_F(JokerDwarfTest, LaughsOnItsFirstUpdateAndNeverAgain) {
  sprite::LayeredGroup group;
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  group.add(joker);
  // A new joker starts flagged off screen; its first on-screen update plays the laugh.
  EXPECT_TRUE(joker->_was_offscreen);
  group.update({&group});
  EXPECT_EQ(plays_of(joker->laugh_sound), 1);
  EXPECT_TRUE(joker->_played_appear_sound);

  // Off the screen and back on: no second laugh.
  test_support::stop_all_channels();
  // It leaves and comes back, but _played_appear_sound stays set, so there is no second laugh.
  place(*joker, -2000, 300);
  joker->update();
  EXPECT_TRUE(joker->_was_offscreen);
  place(*joker, 500, 300);
  for (int i = 0; i < 10; ++i) joker->update();
  EXPECT_EQ(plays_of(joker->laugh_sound), 0);
}

TEST_F(JokerDwarfTest, StaysSilentWhileOffScreen) {
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  place(*joker, -3000, 300);
  joker->update();
  EXPECT_EQ(plays_of(joker->laugh_sound), 0);
  EXPECT_FALSE(joker->_played_appear_sound);
}

TEST_F(JokerDwarfTest, SpiralStepsAreCutTowardZeroFromTheExactOffset) {
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  place(*joker, 500, 300);
  joker->spiral_angle = 0.0;
  const auto start = joker->rect.center();
  // First step: radius 0.9, both components under a pixel, so no move.
  joker->update();
  EXPECT_EQ(joker->rect.center(), start);
  EXPECT_DOUBLE_EQ(joker->_prev_offset.first, 0.9 * std::cos(0.15));
  EXPECT_DOUBLE_EQ(joker->_prev_offset.second, 0.9 * std::sin(0.15));

  // Follow forty steps: every lost fraction stays lost, and a negative step
  // is cut up toward zero, not floored.
  int x = start.first, y = start.second;
  double px = joker->_prev_offset.first, py = joker->_prev_offset.second;
  bool saw_negative_fraction = false;
  for (int n = 2; n <= 40; ++n) {
    const double ox = 0.9 * n * std::cos(0.15 * n), oy = 0.9 * n * std::sin(0.15 * n);
    // Step n puts the exact offset at radius 0.9n and angle 0.15n radians. The rect moves by the
    // int-cast difference from the previous exact offset, and the check replays that sum.
    const double dx = ox - px, dy = oy - py;
    saw_negative_fraction |= (dx < 0 && dx != std::trunc(dx));
    x += static_cast<int>(dx);
    y += static_cast<int>(dy);
    px = ox;
    py = oy;
    joker->update();
    ASSERT_EQ(joker->rect.center(), (std::pair<int, int>(x, y))) << "step " << n;
  }
  EXPECT_TRUE(saw_negative_fraction);
}

TEST_F(JokerDwarfTest, TurnsFiveDegreesAFrameBackToUnturnedAfter72) {
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  place(*joker, 500, 300);
  joker->update();
  // Turning by 5° enlarges the picture beyond 200 px, and the rect is resized to match the image.
  EXPECT_EQ(joker->rotation_angle, 5);
  EXPECT_GT(joker->rect.width(), 200);
  EXPECT_EQ(joker->image.size(), joker->rect.size());
  // 72 × 5° = 360°, so frame 72 is back at 0 with the original 200x200 size. Frame 73 turns to 5°
  // again.
  for (int i = 2; i <= 72; ++i) joker->update();
  EXPECT_EQ(joker->rotation_angle, 0);
  EXPECT_EQ(joker->rect.size(), (std::pair<int, int>(200, 200)));
  EXPECT_EQ(joker->image.size(), (std::pair<int, int>(200, 200)));
  joker->update();
  EXPECT_EQ(joker->rotation_angle, 5);
}

// Turned pictures are kept per angle, so the second lap must still show
// exactly what a fresh turn of the original gives.
TEST_F(JokerDwarfTest, SecondLapShowsTheSameTurnedPixels) {
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  place(*joker, 500, 300);
  for (int i = 1; i <= 72 + 9; ++i) {
    joker->update();
    if (i < 72) continue;
    // From frame 72 on, the image is compared, alpha and pixels, against a fresh rotation of the
    // original at the same angle.
    const media::Surface fresh = media::transform::rotate(joker->original_image, joker->rotation_angle);
    ASSERT_EQ(joker->image.size(), fresh.size()) << i;
    EXPECT_EQ(joker->image.get_alpha(), fresh.get_alpha()) << i;
    for (int y = 0; y < fresh.height(); ++y) {
      for (int x = 0; x < fresh.width(); ++x) {
        ASSERT_EQ(joker->image.get_at(x, y), fresh.get_at(x, y)) << i << " at " << x << "," << y;
      }
    }
  }
}

// However many jokers spin, one set of turned pictures serves them all.
TEST_F(JokerDwarfTest, JokersShareOneTurnPerAngle) {
  TurnedPictureCache& turns = AssetStore::shared().turned_pictures();
  // The shared cache is cleared first. Eight jokers over 72 frames must leave 72 entries, one per
  // angle, not 8 × 72.
  turns.clear();
  std::vector<std::shared_ptr<JokerDwarf>> jokers;
  for (int i = 0; i < 8; ++i) jokers.push_back(std::make_shared<JokerDwarf>(kW, kH));
  for (int frame = 0; frame < 72; ++frame) {
    for (auto& joker : jokers) {
      place(*joker, 500, 300);
      joker->update();
    }
  }
  EXPECT_EQ(turns.size(), 72u);
}

TEST(TurnedPictureCache, StaysWithinItsBudgetAndRemakesWhatItDropped) {
  auto source = std::make_shared<const media::Surface>(media::Surface::create(40, 20));
  // Turning 40x20 by 90° gives 20x40. At 4 bytes a pixel the budget holds exactly two such turns.
  const auto quarter = media::transform::rotate(*source, 90).size();
  const auto one_turn = static_cast<std::size_t>(quarter.first * quarter.second * 4);
  TurnedPictureCache cache(2 * one_turn);
  cache.get(source, 90);
  cache.get(source, 270);
  cache.get(source, 90);   // now the most recently used
  cache.get(source, -90);  // over the budget: 270 goes
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_LE(cache.bytes(), 2 * one_turn);
  EXPECT_EQ(cache.get(source, 90).size(), quarter);  // still held
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.get(source, 270).size(), quarter);  // made again
  // A single picture over the whole budget is still handed out.
  TurnedPictureCache tiny(1);
  // Even with a 1-byte budget the picture is returned and held as the single entry.
  EXPECT_EQ(tiny.get(source, 90).size(), quarter);
  EXPECT_EQ(tiny.size(), 1u);
}

TEST_F(JokerDwarfTest, TurnedPictureKeepsTheCentre) {
  auto joker = std::make_shared<JokerDwarf>(kW, kH);
  place(*joker, 500, 300);
  // No spiral move: radius growth off.
  joker->spiral_radius_growth = 0.0;
  for (int i = 0; i < 30; ++i) {
    joker->update();
    ASSERT_EQ(joker->rect.center(), (std::pair<int, int>(600, 400))) << i;
  }
}

}  // namespace
