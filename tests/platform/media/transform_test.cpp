/*
 * Checks media::transform's scale, smoothscale and rotate on small pictures. gradient gives every
 * pixel a distinct colour, so reading a result pixel shows which source pixel it came from.
 * smoothscale is also checked for averaging, for the effect of transparent neighbours, and for
 * keeping a flat colour flat.
 */
#include "media/transform.h"

#include "media_fixture.h"

using media::Color;
using media::Surface;
namespace transform = media::transform;

namespace {

// A picture whose every pixel is distinct: (x * 40, y * 40, 7, 255).
Surface gradient(int w, int h) {
  // The channels stay in range for sides up to 7, since 6 * 40 = 240.
  Surface s = Surface::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.set_at(x, y, {std::uint8_t(x * 40), std::uint8_t(y * 40), 7, 255});
  return s;
}

}  // namespace

TEST(TransformTest, PlainScaleRepeatsPixels) {
  // Each source pixel fills 2 columns and 3 rows: 1, 2 comes from 0, 0, 2, 2 from 1, 0, and 3, 5
  // from 1, 1.
  Surface s = transform::scale(gradient(2, 2), 4, 6);
  ASSERT_EQ(s.size(), std::make_pair(4, 6));
  EXPECT_EQ(s.get_at(1, 2), Color(0, 0, 7, 255));
  EXPECT_EQ(s.get_at(2, 2), Color(40, 0, 7, 255));
  EXPECT_EQ(s.get_at(3, 5), Color(40, 40, 7, 255));
  // Shrinking 4 x 4 to 2 x 2 takes pixel 2, 2, which is (80, 80), rather than averaging a block.
  EXPECT_EQ(transform::scale(gradient(4, 4), 2, 2).get_at(1, 1), Color(80, 80, 7, 255));
}

TEST(TransformTest, SmoothScaleAveragesAndKeepsEdgeColours) {
  // Shrinking averages the covered pixels.
  Surface row = Surface::create(4, 1);
  const std::uint8_t values[] = {0, 100, 200, 255};
  for (int x = 0; x < 4; ++x) row.set_at(x, 0, {values[x], 0, 0, 255});
  Surface half = transform::smoothscale(row, 2, 1);
  EXPECT_TRUE(ColorNear(half.get_at(0, 0), {50, 0, 0, 255}));
  // Pairs are averaged: (0 + 100) / 2 = 50 and (200 + 255) / 2 = 227.5, which is about 228.
  EXPECT_TRUE(ColorNear(half.get_at(1, 0), {228, 0, 0, 255}));
  // A transparent neighbour lowers the alpha, not the colour.
  Surface edge = Surface::create(2, 1);
  edge.set_at(0, 0, {255, 0, 0, 255});
  Surface one = transform::smoothscale(edge, 1, 1);
  // Colour is weighted by alpha, so the transparent pixel halves the alpha without darkening the
  // red.
  EXPECT_TRUE(ColorNear(one.get_at(0, 0), {255, 0, 0, 128}));
  Surface grown = transform::smoothscale(edge, 8, 3);
  for (int x = 0; x < 8; ++x) {
    const Color c = grown.get_at(x, 1);
    if (c.a > 0) {
      EXPECT_EQ(c.r, 255) << x;
    }
  }
  EXPECT_EQ(grown.get_at(0, 0).a, 255);
  // The opaque left edge and the transparent right edge survive at the corners.
  EXPECT_EQ(grown.get_at(7, 2).a, 0);
  // Growing a flat colour stays flat.
  Surface flat = Surface::create(2, 2);
  flat.fill({10, 20, 30, 255});
  Surface big = transform::smoothscale(flat, 5, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(big.get_at(x, y), Color(10, 20, 30, 255));
}

TEST(TransformTest, QuarterTurnsAreCounterClockwiseAndExact) {
  Surface src = gradient(3, 2);
  // 3 x 2 turns into 2 x 3. Counter-clockwise, result pixel x, y is source pixel (2 - y, x).
  Surface left = transform::rotate(src, 90);
  ASSERT_EQ(left.size(), std::make_pair(2, 3));
  // The top-right corner comes to the top-left, the top-left to the bottom-left.
  EXPECT_EQ(left.get_at(0, 0), src.get_at(2, 0));
  EXPECT_EQ(left.get_at(0, 2), src.get_at(0, 0));
  EXPECT_EQ(left.get_at(1, 2), src.get_at(0, 1));
  Surface right = transform::rotate(src, -90);
  EXPECT_EQ(right.get_at(1, 0), src.get_at(0, 0));
  Surface half = transform::rotate(src, 180);
  EXPECT_EQ(half.get_at(0, 0), src.get_at(2, 1));
  EXPECT_EQ(transform::rotate(src, 360).get_at(1, 1), src.get_at(1, 1));
}

TEST(TransformTest, OtherAnglesEnlargeAndStayTransparentOutside) {
  Surface src = Surface::create(20, 10);
  src.fill({0, 200, 0, 255});
  src.fill({200, 0, 0, 255}, {15, 0, 5, 10});  // marks the right end
  Surface r = transform::rotate(src, 45);
  // 20 cos 45 + 10 sin 45 = 21.2
  EXPECT_EQ(r.size(), std::make_pair(22, 22));
  EXPECT_EQ(r.get_at(0, 0).a, 0);
  EXPECT_EQ(r.get_at(21, 21).a, 0);
  EXPECT_TRUE(ColorNear(r.get_at(11, 11), {0, 200, 0, 255}));
  // Turned counter-clockwise, the right end points up and to the right.
  EXPECT_EQ(r.get_at(16, 5), Color(200, 0, 0, 255));
  EXPECT_TRUE(ColorNear(r.get_at(5, 16), {0, 200, 0, 255}));
}
