/*
 * Tests media::Rect. Real values passed to its setters are cut toward zero before any position is
 * worked out from them. The tests also cover the derived corner and centre points, clamp_ip, clip,
 * and collision and containment on half-open edges.
 */
#include "media/rect.h"

#include <functional>

#include "media_fixture.h"

using media::Rect;

namespace {

// One setter call, applied to a fresh Rect{10, 20, 30, 40}, and the rect it must leave.
struct WriteCase {
  const char* name;
  std::function<void(Rect&)> write;
  Rect want;
};

}  // namespace

TEST(RectTest, RealsWrittenAreCutTowardZero) {
  // The value is cut before the size is subtracted. For example, set_right(50.7) gives 50 - 30 =
  // 20, set_centery(-7.5) gives -7 - 20 = -27, and set_center(0.9, 0.9) gives 0 - 15 and 0 - 20.
  const WriteCase cases[] = {
      {"x up", [](Rect& r) { r.set_x(2.9); }, {2, 20, 30, 40}},
      {"x negative", [](Rect& r) { r.set_x(-2.9); }, {-2, 20, 30, 40}},
      {"left", [](Rect& r) { r.set_left(-0.99); }, {0, 20, 30, 40}},
      {"top", [](Rect& r) { r.set_top(7.5); }, {10, 7, 30, 40}},
      {"right keeps size", [](Rect& r) { r.set_right(50.7); }, {20, 20, 30, 40}},
      {"bottom negative", [](Rect& r) { r.set_bottom(-0.5); }, {10, -40, 30, 40}},
      {"centerx", [](Rect& r) { r.set_centerx(25.9); }, {10, 20, 30, 40}},
      {"centery negative", [](Rect& r) { r.set_centery(-7.5); }, {10, -27, 30, 40}},
      {"center", [](Rect& r) { r.set_center(0.9, 0.9); }, {-15, -20, 30, 40}},
      {"width", [](Rect& r) { r.set_width(3.99); }, {10, 20, 3, 40}},
      {"height", [](Rect& r) { r.set_height(-1.5); }, {10, 20, 30, -1}},
      {"size", [](Rect& r) { r.set_size(5.5, 6.6); }, {10, 20, 5, 6}},
      {"topleft", [](Rect& r) { r.set_topleft(1.1, -1.1); }, {1, -1, 30, 40}},
      {"topright", [](Rect& r) { r.set_topright(100.5, 1.5); }, {70, 1, 30, 40}},
      {"bottomleft", [](Rect& r) { r.set_bottomleft(-3.3, 50.9); }, {-3, 10, 30, 40}},
      {"bottomright", [](Rect& r) { r.set_bottomright(40.2, 60.8); }, {10, 20, 30, 40}},
      {"midtop", [](Rect& r) { r.set_midtop(50.2, 3.8); }, {35, 3, 30, 40}},
      {"midbottom", [](Rect& r) { r.set_midbottom(50.0, 100.9); }, {35, 60, 30, 40}},
  };
  for (const auto& c : cases) {
    Rect r{10, 20, 30, 40};
    c.write(r);
    EXPECT_EQ(r, c.want) << c.name;
  }
  // All four reals are cut the same way, so a width of 2.5 becomes 2.
  EXPECT_EQ(Rect::from_reals(1.9, -1.9, 2.5, 3.5), Rect(1, -1, 2, 3));
}

TEST(RectTest, RealSpeedLosesTheFractionEveryWrite) {
  Rect r{10, 10, 4, 4};
  // Each write gives 10 + 0.9 = 10.9, which is cut back to 10, so the rect never moves right.
  for (int i = 0; i < 5; ++i) r.set_x(r.x + 0.9);
  EXPECT_EQ(r.x, 10);
  // Moving left, 11.1 is cut to 11: a whole pixel each write.
  for (int i = 0; i < 5; ++i) r.set_centerx(r.centerx() - 0.9);
  EXPECT_EQ(r.x, 5);
  // Near zero the cut goes the other way: -0.5 becomes 0.
  r.set_x(0);
  r.set_x(r.x - 0.5);
  EXPECT_EQ(r.x, 0);
}

TEST(RectTest, ReadAttributes) {
  // Odd sizes show halves rounded down: centre x is 10 + 31 / 2 = 25.
  const Rect r{10, 20, 31, 41};
  EXPECT_EQ(r.right(), 41);
  EXPECT_EQ(r.bottom(), 61);
  EXPECT_EQ(r.center(), std::make_pair(25, 40));
  EXPECT_EQ(r.topright(), std::make_pair(41, 20));
  EXPECT_EQ(r.bottomleft(), std::make_pair(10, 61));
  EXPECT_EQ(r.midbottom(), std::make_pair(25, 61));
}

TEST(RectTest, ClampInPlace) {
  const Rect outer{0, 0, 100, 50};
  // For an inner rect bigger than outer, that axis is centred. The wider case gives (100 - 200) /
  // 2 = -50, and the taller case gives (50 - 60) / 2 = -5. Otherwise the rect is pushed inside, as
  // in the bottom-right case: 100 - 20 = 80 and 50 - 20 = 30.
  struct Case {
    Rect in, want;
  } cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},    // already inside
      {{-5, -7, 20, 20}, {0, 0, 20, 20}},      // off the top-left
      {{95, 45, 20, 20}, {80, 30, 20, 20}},    // off the bottom-right
      {{-50, 10, 200, 20}, {-50, 10, 200, 20}},  // wider: centred
      {{10, 100, 20, 60}, {10, -5, 20, 60}},   // taller: centred
  };
  for (const auto& c : cases) {
    Rect r = c.in;
    r.clamp_ip(outer);
    EXPECT_EQ(r, c.want);
  }
}

TEST(RectTest, ClipCollideContain) {
  const Rect a{0, 0, 10, 10};
  EXPECT_EQ(a.clip({5, 5, 10, 10}), Rect(5, 5, 5, 5));
  // Disjoint rects clip to the zero-size Rect(0, 0, 0, 0).
  EXPECT_EQ(a.clip({20, 20, 5, 5}), Rect(0, 0, 0, 0));
  EXPECT_TRUE(a.colliderect({9, 9, 5, 5}));
  EXPECT_FALSE(a.colliderect({10, 0, 5, 5}));  // touching edges do not overlap
  // A point on the left or top edge is inside, but one at x = 10, the right edge, is outside.
  EXPECT_TRUE(a.collidepoint(9, 0));
  EXPECT_FALSE(a.collidepoint(10, 0));
  EXPECT_TRUE(a.contains({2, 2, 8, 8}));
  // The inner rect must fit wholly: 2 + 9 = 11 passes the right edge at 10.
  EXPECT_FALSE(a.contains({2, 2, 9, 8}));
}
