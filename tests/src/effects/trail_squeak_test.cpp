// The squeak set and the squeaks of washing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "trail_test_support.h"

namespace {

TEST_F(TrailTest, UnloadableSqueakIsReportedAndTheRestAreKept) {
  provide_squeaks({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});  // 3 and 14 missing
  testing::internal::CaptureStdout();
  auto first = std::make_shared<RainbowTrail>(100, 100);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(RainbowTrail::sounds().has_value());
  EXPECT_EQ(RainbowTrail::sounds()->size(), 12u);

  const std::string warning3 =
      "Warning: Could not load sound file " + get_asset_path("rainbow-squeek3.mp3") + ". Error: ";
  const std::string warning14 =
      "Warning: Could not load sound file " + get_asset_path("rainbow-squeek14.mp3") + ". Error: ";
  EXPECT_EQ(out.rfind(warning3, 0), 0u) << out;  // the first line, about file 3
  const auto second_line = out.find('\n') + 1;
  EXPECT_EQ(out.compare(second_line, warning14.size(), warning14), 0) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);

  // Loaded once per run: a later trail neither retries nor warns.
  provide_squeaks({3, 14}, /*keep_loaded_set=*/true);
  testing::internal::CaptureStdout();
  auto second = std::make_shared<RainbowTrail>(100, 100);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(RainbowTrail::sounds()->size(), 12u);
}

TEST_F(TrailTest, SqueaksAtMostOncePerCoolDown) {
  provide_all_squeaks();
  set_ticks(200);
  auto trail = std::make_shared<RainbowTrail>(300, 300);
  trail->image.fill({255, 0, 0});
  // The first wash compares with 0: 200 ms since the start is not enough.
  trail->wash({0, 0, 10, 10});
  EXPECT_EQ(trail->last_sound_play_time, 0u);
  EXPECT_FALSE(trail->wash_channel.has_value());
  EXPECT_EQ(trail->image.get_at(5, 5).a, 0);  // cleared all the same

  struct Step {
    std::uint32_t at;
    std::uint32_t last_play;
  };
  for (const Step& s : {Step{201, 201}, Step{401, 201}, Step{402, 402}, Step{602, 402}}) {
    set_ticks(s.at);
    trail->wash({20, 20, 10, 10});
    EXPECT_EQ(trail->last_sound_play_time, s.last_play) << "at " << s.at;
  }
  EXPECT_TRUE(trail->wash_channel.has_value());
}

TEST_F(TrailTest, StopFadesAPlayingSqueakAndForgetsItsChannel) {
  provide_all_squeaks();
  auto trail = std::make_shared<RainbowTrail>(100, 100);
  set_ticks(5000);
  trail->wash({0, 0, 10, 10});
  ASSERT_TRUE(trail->wash_channel.has_value());
  ASSERT_TRUE(trail->wash_channel->get_busy());
  trail->stop_washing_sound();
  EXPECT_FALSE(trail->wash_channel.has_value());
  trail->stop_washing_sound();  // nothing remembered: no effect
  EXPECT_FALSE(trail->wash_channel.has_value());
}

TEST_F(TrailTest, SqueakThatEndedOnItsOwnStaysRemembered) {
  provide_all_squeaks();
  auto trail = std::make_shared<RainbowTrail>(100, 100);
  set_ticks(5000);
  trail->wash({0, 0, 10, 10});
  ASSERT_TRUE(trail->wash_channel.has_value());
  const media::Channel channel = *trail->wash_channel;
  // The fixture squeak lasts 0.12 s; the mixer plays it out in real time.
  for (int i = 0; i < 100 && channel.get_busy(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(channel.get_busy());
  trail->stop_washing_sound();
  ASSERT_TRUE(trail->wash_channel.has_value());
  EXPECT_EQ(*trail->wash_channel, channel);
}

}  // namespace
