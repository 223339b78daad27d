/*
 * Tests Mask: a surface becomes a bit mask by comparing each pixel's alpha with a threshold.
 * get_bounding_rects groups set bits into 8-connected regions and returns each one's bounding
 * rectangle.
 */
#include "media/mask.h"

#include "media_fixture.h"

using media::Rect;
using media::Surface;

TEST(MaskTest, ThresholdOnAlpha) {
  Surface s = Surface::create(3, 1);
  s.set_at(0, 0, {0, 0, 0, 127});
  s.set_at(1, 0, {0, 0, 0, 128});
  s.set_at(2, 0, {255, 255, 255, 0});
  // A bit is set when alpha exceeds the threshold, 127 by default: alpha 127 is off and 128 is on.
  // Threshold 0 sets both, and alpha 0 never counts.
  const auto m = media::Mask::from_surface(s);
  EXPECT_FALSE(m.get_at(0, 0));
  EXPECT_TRUE(m.get_at(1, 0));
  EXPECT_FALSE(m.get_at(2, 0));
  EXPECT_EQ(m.count(), 1);
  EXPECT_EQ(media::Mask::from_surface(s, 0).count(), 2);
}

TEST(MaskTest, BoundingRectsOfEightConnectedRegions) {
  Surface s = Surface::create(10, 8);
  // An empty mask has no regions.
  EXPECT_TRUE(media::Mask::from_surface(s).get_bounding_rects().empty());
  const media::Color on{1, 1, 1, 255};
  // A diagonal staircase is one region; a separate block is another.
  s.set_at(1, 1, on);
  s.set_at(2, 2, on);
  s.set_at(3, 3, on);
  // (1, 3) touches (2, 2) diagonally, so it joins the staircase region, whose bounds are (1, 1) to
  // (3, 3).
  s.set_at(1, 3, on);
  s.fill(on, {6, 4, 3, 2});
  const auto rects = media::Mask::from_surface(s).get_bounding_rects();
  ASSERT_EQ(rects.size(), 2u);
  // The staircase's rect comes first here, ahead of the block at (6, 4).
  EXPECT_EQ(rects[0], Rect(1, 1, 3, 3));
  EXPECT_EQ(rects[1], Rect(6, 4, 3, 2));
}
