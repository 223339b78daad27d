// check_rainbow_wash: which squares are reported, and with what.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sprite/group.h"
#include "trail_test_support.h"

namespace {

constexpr std::uint32_t kWashEvent = media::event::USEREVENT + 2;

struct Wipe {
  std::shared_ptr<RainbowTrail> trail;
  media::Rect rect;
};

std::vector<Wipe> posted_wipes() {
  std::vector<Wipe> wipes;
  for (const media::event::Event& e : media::event::get()) {
    if (e.type != kWashEvent) continue;
    wipes.push_back({e.get<std::shared_ptr<RainbowTrail>>("trail_instance"),
                     e.get<media::Rect>("wash_rect")});
  }
  return wipes;
}

BodyPartMetrics parts(std::initializer_list<std::pair<std::pair<int, int>, int>> list) {
  BodyPartMetrics metrics;
  int i = 0;
  for (const auto& [center, radius] : list) {
    metrics.push_back({"part" + std::to_string(i++), BodyPartMetric{center, radius}});
  }
  return metrics;
}

TEST_F(TrailTest, SquareAtTheEdgeIsMovedInsideNotClipped) {
  sprite::LayeredGroup group;
  auto trail = std::make_shared<RainbowTrail>(1280, 720);
  group.add(trail);
  // Painted only where the shifted square reaches, not the part's own square.
  trail->image.fill({255, 0, 0}, {70, 320, 5, 5});
  check_rainbow_wash(group, parts({{{10, 330}, 40}, {{640, 100}, 40}}), kWashEvent);
  const auto wipes = posted_wipes();
  ASSERT_EQ(wipes.size(), 1u);
  EXPECT_EQ(wipes[0].trail, trail);
  EXPECT_EQ(wipes[0].rect, media::Rect(0, 290, 80, 80));

  // The far edges: moved to finish at the trail's end.
  trail->image.fill({255, 0, 0}, {1200, 640, 1, 1});
  check_rainbow_wash(group, parts({{{1275, 715}, 40}}), kWashEvent);
  const auto far = posted_wipes();
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].rect, media::Rect(1200, 640, 80, 80));
}

TEST_F(TrailTest, SquareAsTallAsTheTrailIsTestedTallerIsSkipped) {
  sprite::LayeredGroup group;
  auto trail = std::make_shared<RainbowTrail>(200, 100);
  group.add(trail);
  trail->image.fill({0, 0, 255}, {120, 90, 1, 1});
  check_rainbow_wash(group, parts({{{100, 30}, 50}}), kWashEvent);
  const auto wipes = posted_wipes();
  ASSERT_EQ(wipes.size(), 1u);
  EXPECT_EQ(wipes[0].rect, media::Rect(50, 0, 100, 100));

  check_rainbow_wash(group, parts({{{100, 30}, 51}, {{120, 80}, 20}}), kWashEvent);
  const auto after = posted_wipes();
  ASSERT_EQ(after.size(), 1u);  // the too-tall square is passed over, the next part still runs
  EXPECT_EQ(after[0].rect, media::Rect(100, 60, 40, 40));
}

TEST_F(TrailTest, OneEventPerTrailAndPartThatCoverPaint) {
  sprite::LayeredGroup group;
  auto under = std::make_shared<RainbowTrail>(400, 300);
  auto over = std::make_shared<RainbowTrail>(400, 300);
  auto elsewhere = std::make_shared<RainbowTrail>(400, 300);
  auto gone = std::make_shared<RainbowTrail>(400, 300);
  auto other = std::make_shared<HittableSprite>();  // not a trail: passed over
  other->image = media::Surface::create(400, 300);
  other->image.fill({255, 255, 255});
  for (const auto& t : {under, over, gone}) t->image.fill({255, 0, 0}, {100, 100, 100, 10});
  elsewhere->image.fill({255, 0, 0}, {350, 250, 10, 10});
  group.add(other);
  group.add(under);
  group.add(elsewhere);
  group.add(over);
  group.add(gone);
  gone->kill();

  // Both hands over the band, one foot far from it.
  check_rainbow_wash(group, parts({{{110, 110}, 20}, {{180, 100}, 20}, {{20, 280}, 20}}),
                     kWashEvent);
  const auto wipes = posted_wipes();
  ASSERT_EQ(wipes.size(), 4u);
  EXPECT_EQ(wipes[0].trail, under);
  EXPECT_EQ(wipes[1].trail, under);
  EXPECT_EQ(wipes[2].trail, over);
  EXPECT_EQ(wipes[3].trail, over);
  EXPECT_EQ(wipes[0].rect, media::Rect(90, 90, 40, 40));
  EXPECT_EQ(wipes[1].rect, media::Rect(160, 80, 40, 40));

  // A wiped square is what the next test sees: the first hand finds nothing more.
  under->wash(wipes[0].rect);
  check_rainbow_wash(group, parts({{{110, 110}, 20}}), kWashEvent);
  const auto again = posted_wipes();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].trail, over);
}

}  // namespace
