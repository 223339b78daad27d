/*
 * Tests a dwarf kind that loses one pixel of width and height per update, keeping its centre,
 * until it is 21 by 21. Each frame's picture is scaled from original_image, not from the previous
 * frame. Tests call update directly, outside any group.
 */
#include "kind_test_support.h"

namespace {

using namespace kind_test;
using ShrinkingDwarfTest = KindTest;

TEST_F(ShrinkingDwarfTest, OnePixelPerFrameDownTo21FromEveryBaseSize) {
  struct Case {
    double ui_scale;
    int side;
    int frames;
  };
  // The frame count is side − 21. At UI scale 1.0 the side is 200, giving 179 frames; at 0.75 the
  // side is 150, giving 129. UI_SCALE is set before the dwarf is built, because the side is read
  // at construction.
  for (const Case& c : {Case{1.0, 200, 179}, Case{0.75, 150, 129}}) {
    settings::UI_SCALE = c.ui_scale;
    auto d = std::make_shared<ShrinkingDwarf>(kW, kH);
    ASSERT_EQ(d->rect.width(), c.side);
    place(*d, 400, 200);
    const auto centre = d->rect.center();
    int frames = 0;
    // The 1000-frame cap stops a shrink that never reaches 21 from looping forever.
    while (d->rect.width() > 21 && frames < 1000) {
      const int before = d->rect.width();
      d->update();
      ++frames;
      ASSERT_EQ(d->rect.width(), before - 1) << c.ui_scale;
      ASSERT_EQ(d->rect.height(), before - 1);
    }
    EXPECT_EQ(frames, c.frames) << c.ui_scale;
    EXPECT_EQ(d->image.size(), (std::pair<int, int>(21, 21)));
    EXPECT_EQ(d->rect.center(), centre);
  }
}

TEST_F(ShrinkingDwarfTest, TwentyTwoGoesTo21AndStaysThere) {
  auto d = std::make_shared<ShrinkingDwarf>(kW, kH);
  place(*d, 600, 300);
  // Starting one pixel above the floor: one update reaches 21, and later updates leave the
  // rectangle and picture as they are.
  d->rect.w = d->rect.h = 22;
  d->update();
  EXPECT_EQ(d->rect.size(), (std::pair<int, int>(21, 21)));
  EXPECT_EQ(d->image.size(), (std::pair<int, int>(21, 21)));
  const media::Rect settled = d->rect;
  for (int i = 0; i < 5; ++i) d->update();
  EXPECT_EQ(d->rect, settled);
  EXPECT_EQ(d->image.size(), (std::pair<int, int>(21, 21)));
}

TEST_F(ShrinkingDwarfTest, EachFrameIsScaledFromTheOriginalPicture) {
  auto d = std::make_shared<ShrinkingDwarf>(kW, kH);
  place(*d, 600, 300);
  // Spoil the current picture: the next frame must not be made from it.
  d->image.fill({255, 0, 255, 255});
  d->update();
  // If the spoiled magenta picture were the source, its middle pixel would be magenta; scaling
  // from the original gives the original's middle colour.
  const media::Color c = d->image.get_at(d->image.width() / 2, d->image.height() / 2);
  const media::Color o =
      d->original_image.get_at(d->original_image.width() / 2, d->original_image.height() / 2);
  EXPECT_EQ(c, o);
}

}  // namespace
