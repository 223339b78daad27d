// The whole game on a replayed clip: welcome, the switch to play, spawning,
// tracking, scoring and what reaches the screen.
#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "replay_run_fixture.h"

using namespace replay_test;
using ::testing::ElementsAre;

namespace {

constexpr int kStepMs = 50;

int dwarf_count(const PassLine& p) {
  int n = 0;
  for (const auto& [kind, count] : p.kinds) {
    if (kind.find("Dwarf") != std::string::npos) n += count;  // not bombs, not effects
  }
  return n;
}

bool is_red_dot(int b, int g, int r) { return r > 200 && g < 60 && b < 60; }
bool is_green_ring(int b, int g, int r) { return g > 200 && r < 60 && b < 60; }
bool is_white(int b, int g, int r) { return b >= 250 && g >= 250 && r >= 250; }
bool is_black(int b, int g, int r) { return b <= 10 && g <= 10 && r <= 10; }
// The clip is grey and never darker than 40: colour comes only from the game.
bool is_coloured(int b, int g, int r) {
  return std::max({b, g, r}) - std::min({b, g, r}) > 80 && !is_red_dot(b, g, r) &&
         !is_green_ring(b, g, r);
}

const cv::Rect kWhole(0, 0, 1280, 720);

}  // namespace

TEST(ReplayPlay, WalkingManThroughWelcomeAndPlay) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const auto clip = write_walking_man(work / "clip");
  const RunResult run = run_replay(
      "'" + clip.string() + "' --loop --frames 560 --fixed-step " + std::to_string(kStepMs) +
          " --seed 1 --desktop 1920x1080 --log '" + (work / "log.jsonl").string() +
          "' --screenshot 60:'" + (work / "title.png").string() + "' --screenshot 160:'" +
          (work / "instructions.png").string() + "' --screenshot 400:'" + (work / "play.png").string() + "'",
      work);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_GE(run.out.size(), 8u);
  EXPECT_THAT(std::vector<std::string>(run.out.begin(), run.out.begin() + 8),
              ElementsAre("Initializing camera", "Ensuring camera permission",
                          "Camera permission not required", "Opening camera",
                          "Trying camera index=0, backend=200", "Screen size: 1280x720 (ui_scale=0.75)",
                          "Initializing pose detector", "Starting welcome screen"));
  EXPECT_EQ(count_lines(run.out, "Ignoring empty camera frame."), 0);

  const auto log = read_log(work / "log.jsonl");
  ASSERT_EQ(log.size(), 560u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    ASSERT_EQ(log[i].pass, static_cast<long long>(i + 1));
    ASSERT_EQ(log[i].tick, static_cast<long long>(i) * kStepMs);
  }

  // Welcome for a little over 12 s of game time, then play for good.
  const auto first_play = std::find_if(log.begin(), log.end(), [](const PassLine& p) { return p.state == "PLAYING"; });
  ASSERT_NE(first_play, log.end());
  EXPECT_GE(first_play->tick, 12000);
  EXPECT_LE(first_play->tick, 12000 + 2 * kStepMs);
  for (auto it = log.begin(); it != first_play; ++it) {
    EXPECT_EQ(it->state, "WELCOME");
    EXPECT_EQ(it->score, 0);
    EXPECT_EQ(it->sprites, 0);
  }
  for (auto it = first_play; it != log.end(); ++it) EXPECT_EQ(it->state, "PLAYING");

  // One spawn per game second from the switch on: dwarfs arrive only on those
  // passes, one at a time, and the first few (before any hit) all show.
  const long long switch_tick = first_play->tick;
  int spawn_passes = 0, rises = 0;
  for (auto it = first_play + 1; it != log.end(); ++it) {
    const bool spawn_pass = (it->tick - switch_tick) % 1000 == 0;
    const int rise = dwarf_count(*it) - dwarf_count(*(it - 1));
    spawn_passes += spawn_pass;
    if (rise > 0) {
      EXPECT_TRUE(spawn_pass) << "a dwarf arrived at tick " << it->tick;
      EXPECT_EQ(rise, 1) << "at tick " << it->tick;
      ++rises;
    } else if (spawn_pass && it->tick - switch_tick <= 3000) {
      ADD_FAILURE() << "no dwarf arrived at tick " << it->tick;
    }
  }
  EXPECT_EQ(spawn_passes, 15);  // 16 s of play
  EXPECT_GE(rises, spawn_passes * 3 / 4);  // a spawn and a removal in one pass cancel out

  // The man is tracked throughout, and his sweeping hands score.
  const auto tracked = std::count_if(log.begin(), log.end(), [](const PassLine& p) { return p.pose_found; });
  EXPECT_GE(tracked, static_cast<long>(log.size() * 9 / 10));
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_GE(log[i].score, log[i - 1].score);
  EXPECT_GT(log.back().score, 0);

  // Title pass: the white title letters over the camera picture, with the skeleton.
  const cv::Mat title = cv::imread((work / "title.png").string());
  ASSERT_EQ(title.size(), cv::Size(1280, 720));
  EXPECT_GT(count_pixels(title, cv::Rect(0, 200, 1280, 350), is_white), 20000);
  EXPECT_GT(count_pixels(title, kWhole, is_red_dot), 30);

  // Instruction page: black text across the middle.
  const cv::Mat instructions = cv::imread((work / "instructions.png").string());
  ASSERT_FALSE(instructions.empty());
  EXPECT_GT(count_pixels(instructions, cv::Rect(100, 340, 1080, 120), is_black), 5000);
  EXPECT_LT(count_pixels(instructions, cv::Rect(0, 200, 1280, 350), is_white), 20000 / 2);

  // Play: dwarfs, hand circles, skeleton and the three read-outs in black.
  const cv::Mat play = cv::imread((work / "play.png").string());
  ASSERT_FALSE(play.empty());
  EXPECT_GT(count_pixels(play, kWhole, is_coloured), 3000);
  EXPECT_GT(count_pixels(play, kWhole, is_green_ring), 100);
  EXPECT_GT(count_pixels(play, kWhole, is_red_dot), 30);
  EXPECT_GT(count_pixels(play, cv::Rect(0, 0, 400, 90), is_black), 500);        // Score
  EXPECT_GT(count_pixels(play, cv::Rect(1000, 0, 280, 60), is_black), 200);     // Speed
  EXPECT_GT(count_pixels(play, cv::Rect(1000, 620, 280, 100), is_black), 200);  // Sprites, FPS
}

TEST(ReplayPlay, InputEndingMidGameLeavesTheScreenAndEndsOnFrames) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const auto clip = write_walking_man(work / "clip");
  // 76 pictures, one taken by the camera's open check: passes 1-75 have a frame.
  const RunResult run = run_replay("'" + clip.string() + "' --frames 100 --fixed-step 200 --seed 2 --desktop 1920x1080 --log '" +
                                       (work / "log.jsonl").string() + "' --screenshot 75:'" +
                                       (work / "last.png").string() + "' --screenshot 100:'" +
                                       (work / "end.png").string() + "'",
                                   work);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(count_lines(run.out, "Ignoring empty camera frame."), 25);
  EXPECT_EQ(run.out.back(), "Ignoring empty camera frame.");
  const auto log = read_log(work / "log.jsonl");
  ASSERT_EQ(log.size(), 100u);
  EXPECT_TRUE(log[74].frame);
  EXPECT_EQ(log[74].state, "PLAYING");
  // The scene still takes its spawn events, but nothing moves, finishes or
  // leaves without a frame: the group only grows.
  for (std::size_t i = 75; i < log.size(); ++i) {
    EXPECT_FALSE(log[i].frame) << "pass " << log[i].pass;
    EXPECT_FALSE(log[i].pose_found) << "pass " << log[i].pass;
    EXPECT_GE(log[i].sprites, log[i - 1].sprites) << "pass " << log[i].pass;
  }
  // Nothing drawn or presented after the input ended.
  const cv::Mat last = cv::imread((work / "last.png").string());
  const cv::Mat end = cv::imread((work / "end.png").string());
  ASSERT_FALSE(last.empty());
  ASSERT_EQ(last.size(), end.size());
  EXPECT_EQ(cv::norm(last, end, cv::NORM_INF), 0);
}

TEST(ReplayPlay, TwoScreenshotsOfOnePassAreBothTaken) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const std::string cyclist = (test_data_dir() / "pose/videos/meca_g1_cyclist.avi").string();
  const RunResult run = run_replay("'" + cyclist + "' --frames 3 --fixed-step 50 --desktop 1920x1080 --screenshot 2:'" +
                                       (work / "a.png").string() + "' --screenshot 2:'" + (work / "b.png").string() + "'",
                                   work);
  ASSERT_EQ(run.status, 0) << run.err;
  const cv::Mat a = cv::imread((work / "a.png").string());
  const cv::Mat b = cv::imread((work / "b.png").string());
  ASSERT_EQ(a.size(), cv::Size(1280, 720));
  ASSERT_EQ(b.size(), a.size());
  EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0);
}
