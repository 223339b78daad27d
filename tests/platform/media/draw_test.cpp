/*
 * Tests the drawing functions on surfaces that start fully transparent. A pixel is drawn when its
 * centre (x + 0.5, y + 0.5) lies inside the shape, and drawing replaces pixels rather than
 * blending, so alpha 0 erases. count_set counts pixels with any alpha to measure covered area.
 */
#include "media/draw.h"

#include "media_fixture.h"

using media::Color;
using media::Surface;
using media::Vec2;
namespace draw = media::draw;

namespace {

const Color RED{255, 0, 0, 255};
const Color CLEAR{0, 0, 0, 0};

int count_set(const Surface& s) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) n += s.get_at(x, y).a > 0;
  return n;
}

}  // namespace

TEST(DrawTest, PolygonCoversPixelCentresInside) {
  Surface s = Surface::create(6, 6);
  // Square (1,1)-(4,4): centres 1.5, 2.5 and 3.5 lie inside on each axis, giving 3 x 3 = 9 pixels.
  // The centre 4.5 is outside, so (4, 4) stays clear.
  draw::polygon(s, RED, {{1, 1}, {4, 1}, {4, 4}, {1, 4}});
  EXPECT_EQ(count_set(s), 9);
  EXPECT_EQ(s.get_at(1, 1), RED);
  EXPECT_EQ(s.get_at(3, 3), RED);
  EXPECT_EQ(s.get_at(4, 4), CLEAR);
  // Fractional corners: centres at 1.5 .. 3.5 lie inside [1.4, 3.6].
  Surface f = Surface::create(6, 6);
  draw::polygon(f, RED, {{1.4, 1.4}, {3.6, 1.4}, {3.6, 3.6}, {1.4, 3.6}});
  EXPECT_EQ(count_set(f), 9);
}

// a and b share the edge (9.7, 1.1)-(2.2, 8.9). Every pixel must belong to exactly one of them: no
// pixel in both, and together they cover exactly the quadrilateral's count.
TEST(DrawTest, NeighbouringPolygonsTileWithoutGapOrOverlap) {
  const std::vector<Vec2> a = {{0.3, 0.2}, {9.7, 1.1}, {2.2, 8.9}};
  const std::vector<Vec2> b = {{9.7, 1.1}, {9.1, 9.6}, {2.2, 8.9}};
  Surface sa = Surface::create(10, 10), sb = Surface::create(10, 10), both = Surface::create(10, 10);
  draw::polygon(sa, RED, a);
  draw::polygon(sb, RED, b);
  draw::polygon(both, RED, {{0.3, 0.2}, {9.7, 1.1}, {9.1, 9.6}, {2.2, 8.9}});
  int overlap = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) overlap += sa.get_at(x, y).a > 0 && sb.get_at(x, y).a > 0;
  EXPECT_EQ(overlap, 0);
  EXPECT_EQ(count_set(sa) + count_set(sb), count_set(both));
}

TEST(DrawTest, TransparentDrawingErases) {
  Surface s = Surface::create(10, 10);
  s.fill(RED);
  draw::polygon(s, CLEAR, {{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  // The colour keeps its RGB even at alpha 0, so (7, 7) reads back as (0, 0, 255, 0), not CLEAR.
  draw::circle(s, {0, 0, 255, 0}, {7.5, 7.5}, 2);
  EXPECT_EQ(s.get_at(2, 2), CLEAR);
  EXPECT_EQ(s.get_at(7, 7), Color(0, 0, 255, 0));
  EXPECT_EQ(s.get_at(9, 0), RED);
}

TEST(DrawTest, FilledCircleAndRing) {
  Surface s = Surface::create(20, 20);
  draw::circle(s, RED, {10, 10}, 5);
  // Centres within 5 of (10, 10): columns 5 .. 14 on the middle rows.
  EXPECT_EQ(s.get_at(5, 9), RED);
  EXPECT_EQ(s.get_at(14, 10), RED);
  EXPECT_EQ(s.get_at(4, 10), CLEAR);
  EXPECT_EQ(s.get_at(15, 10), CLEAR);
  EXPECT_NEAR(count_set(s), 78.5, 6);  // pi r^2

  Surface ring = Surface::create(20, 20);
  // A ring of width 2 and radius 6 covers centres at distances 4..6. (4, 10) is at about 5.52 and
  // (5, 10) at about 4.53, both in; (6, 10) is at about 3.54, inside the hole.
  draw::circle(ring, RED, {10, 10}, 6, 2);
  EXPECT_EQ(ring.get_at(10, 10), CLEAR);
  EXPECT_EQ(ring.get_at(4, 10), RED);
  EXPECT_EQ(ring.get_at(5, 10), RED);
  EXPECT_EQ(ring.get_at(6, 10), CLEAR);
  EXPECT_EQ(ring.get_at(15, 9), RED);
  EXPECT_NEAR(count_set(ring), 3.14159 * (36 - 16), 8);
  // A ring at least as wide as the radius is a filled circle.
  Surface thick = Surface::create(20, 20);
  draw::circle(thick, RED, {10, 10}, 5, 9);
  EXPECT_EQ(count_set(thick), count_set(s));
}

TEST(DrawTest, RectFilledAndOutlined) {
  Surface s = Surface::create(8, 8);
  // Outline of width 1 on a 6x5 rect: the top and bottom rows have 6 pixels each, and the two
  // sides add 3 rows each, giving 18.
  draw::rect(s, RED, {1, 1, 6, 5}, 1);
  EXPECT_EQ(count_set(s), 2 * 6 + 2 * 3);
  EXPECT_EQ(s.get_at(3, 3), CLEAR);
  draw::rect(s, RED, {1, 1, 6, 5});
  // The filled rect covers 6 x 5 = 30 pixels, including the 18 outline pixels already set.
  EXPECT_EQ(count_set(s), 30);
}
