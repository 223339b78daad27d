/*
 * Tests RainbowTrail under TrailTest, whose clock is driven by set_ticks and starts at 1000 ms.
 * add_segment paints a band of stripes across the direction of travel onto the trail's full-screen
 * picture and queues the segment. After more than 10000 ms without re-arming, update starts
 * shrinking: each update removes the oldest segment and erases it, and a trail left with no
 * segments is killed on the next update. wash clears a square of the picture whether or not any
 * squeak is loaded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sprite/group.h"
#include "trail_test_support.h"

namespace {

using media::Color;
using media::Vec2;

// The untouched value of the trail's picture, used to check what lies outside a band.
constexpr Color kClear{0, 0, 0, 0};
const Color kRed{255, 0, 0}, kGreen{0, 255, 0}, kViolet{148, 0, 211};

TEST_F(TrailTest, StartsAsAFullScreenTransparentPicture) {
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  EXPECT_EQ(trail->rect, media::Rect(0, 0, 400, 300));
  EXPECT_TRUE(fully_transparent(trail->image));
  // last_update_time is taken from the clock at construction, here the fixture's 1000.
  EXPECT_EQ(trail->last_update_time, 1000u);
  // A trail is never hit, so hit tests pass it over.
  EXPECT_FALSE(trail->can_be_hit());
}

TEST_F(TrailTest, StripesRunRedToVioletFromTheLeftOfTravel) {
  struct Probe {
    int x, y;
    Color expected;
  };
  struct Case {
    Vec2 start, end;
    std::vector<Probe> probes;
  };
  // Band 100 px wide, stripes 14.29 px: red from -50 to -35.7, green around 0.
  const std::vector<Case> cases = {
      {{100, 150}, {300, 150},  // moving right: red on top
       {{200, 107, kRed}, {200, 150, kGreen}, {200, 193, kViolet}, {200, 97, kClear},
        {200, 203, kClear}, {97, 150, kClear}, {303, 150, kClear}}},
      {{300, 150}, {100, 150},  // moving left: red at the bottom
       {{200, 193, kRed}, {200, 107, kViolet}}},
      {{200, 250}, {200, 50},  // moving up: red leftmost
       {{157, 150, kRed}, {200, 150, kGreen}, {243, 150, kViolet}}},
  };
  // Each case gets a fresh trail so earlier bands cannot show through.
  for (const Case& c : cases) {
    auto trail = std::make_shared<RainbowTrail>(400, 300);
    trail->add_segment(c.start, c.end);
    for (const Probe& p : c.probes) {
      EXPECT_EQ(trail->image.get_at(p.x, p.y), p.expected) << p.x << "," << p.y;
    }
  }
}

TEST_F(TrailTest, NewerSegmentCoversOlderOneAndEveryPixelIsOpaqueOrClear) {
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  trail->add_segment({50, 150}, {350, 150});
  trail->add_segment({200, 20}, {200, 280});  // crosses it
  // The crossing point is the centre of both bands, so it is green whichever band lies on top.
  EXPECT_EQ(trail->image.get_at(200, 150), kGreen);
  // Moving down, red lies on the screen's right: the vertical band covers the first.
  EXPECT_EQ(trail->image.get_at(243, 150), kRed);
  EXPECT_EQ(trail->image.get_at(157, 150), kViolet);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      const Color c = trail->image.get_at(x, y);
      ASSERT_TRUE(c.a == 255 || c == kClear) << x << "," << y;
    }
}

TEST_F(TrailTest, ZeroLengthSegmentPaintsNothingButIsErasedAsADisc) {
  // The erase disc radius scales with UI_SCALE: 52 at 1.0 and 52 * 0.75 = 39 at 0.75.
  for (auto [ui_scale, radius] : {std::pair{1.0, 52}, {0.75, 39}}) {
    UiScaleGuard ui(ui_scale);
    set_ticks(1000);
    auto trail = std::make_shared<RainbowTrail>(400, 300);
    // Moving the clock before add_segment shows that even a zero-length segment re-arms
    // last_update_time.
    set_ticks(3000);
    trail->add_segment({200, 150}, {200, 150});
    EXPECT_EQ(trail->segments.size(), 1u);
    EXPECT_EQ(trail->last_update_time, 3000u);  // re-armed all the same
    EXPECT_TRUE(fully_transparent(trail->image));

    // Filling with red makes the erased disc visible, since nothing was painted.
    trail->image.fill(kRed);
    // 13001 is 10001 ms after the re-arm at 3000, one more than the lifetime, so this update
    // shrinks.
    set_ticks(13001);
    trail->update();
    EXPECT_TRUE(trail->segments.empty());
    // Pixels one inside the radius are cleared, pixels one outside keep their red.
    EXPECT_EQ(trail->image.get_at(200 + radius - 1, 150), kClear) << ui_scale;
    EXPECT_EQ(trail->image.get_at(200, 150 - radius + 1), kClear) << ui_scale;
    EXPECT_EQ(trail->image.get_at(200 + radius + 1, 150), kRed) << ui_scale;
    EXPECT_EQ(trail->image.get_at(200, 150 - radius - 1), kRed) << ui_scale;
  }
}

TEST_F(TrailTest, ShrinkingStartsOnlyAfterMoreThanTheLifetime) {
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  set_ticks(2000);
  trail->add_segment({10, 10}, {100, 10});
  trail->add_segment({100, 10}, {200, 10});
  // 12000 is exactly 10000 ms after the re-arm at 2000, which is not yet enough.
  set_ticks(12000);
  trail->update();
  EXPECT_FALSE(trail->is_shrinking);
  EXPECT_EQ(trail->segments.size(), 2u);
  set_ticks(12001);
  trail->update();
  EXPECT_TRUE(trail->is_shrinking);
  ASSERT_EQ(trail->segments.size(), 1u);  // the oldest goes in the same update
  EXPECT_EQ(trail->segments.front().first, Vec2(100, 10));
}

TEST_F(TrailTest, TrailWithoutSegmentsLeavesAfterItsLifetime) {
  sprite::LayeredGroup group;
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  group.add(trail);
  // The trail was made at 1000, so 11000 is exactly the lifetime and 11001 is one past it.
  set_ticks(11000);
  group.update();
  EXPECT_TRUE(trail->alive());
  set_ticks(11001);
  group.update();
  EXPECT_FALSE(trail->alive());
}

TEST_F(TrailTest, ShrinksOneSegmentPerUpdateThenLeaves) {
  sprite::LayeredGroup group;
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  group.add(trail);
  trail->add_segment({20, 20}, {150, 90});
  trail->add_segment({150, 90}, {150, 90});
  trail->add_segment({150, 90}, {380, 280});
  set_ticks(11001);
  // The segments were added at 1000 without moving the clock, so 11001 is past the lifetime and
  // this update drops the first segment.
  group.update();
  EXPECT_EQ(trail->segments.size(), 2u);
  // Although add_segment re-arms last_update_time here, the next three updates keep shrinking and
  // remove the two old segments and this new one.
  trail->add_segment({380, 280}, {300, 100});  // painted and queued while shrinking
  EXPECT_FALSE(fully_transparent(trail->image));
  for (int i = 0; i < 3; ++i) group.update();
  EXPECT_TRUE(trail->segments.empty());
  EXPECT_TRUE(trail->alive());
  EXPECT_TRUE(fully_transparent(trail->image));  // the wider erase band takes every stripe
  group.update();
  EXPECT_FALSE(trail->alive());
}

// The square {100, 50, 80, 80} covers x 100 to 179 and y 50 to 129; the fixture's empty squeak set
// means no channel is taken and no play time is stamped.
TEST_F(TrailTest, WashClearsItsSquareEvenWithoutSqueaks) {
  auto trail = std::make_shared<RainbowTrail>(400, 300);
  trail->image.fill(kRed);
  trail->wash({100, 50, 80, 80});
  EXPECT_EQ(trail->image.get_at(100, 50), kClear);
  EXPECT_EQ(trail->image.get_at(179, 129), kClear);
  EXPECT_EQ(trail->image.get_at(180, 129), kRed);
  EXPECT_EQ(trail->image.get_at(99, 50), kRed);
  EXPECT_FALSE(trail->wash_channel.has_value());
  EXPECT_EQ(trail->last_sound_play_time, 0u);
}

}  // namespace
