// The console is the player's: over a whole run the game prints its own lines
// and nothing else reaches standard output or standard error.
#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "replay_run_fixture.h"

using namespace replay_test;
using ::testing::ElementsAre;

TEST(ReplayConsole, StartWelcomeAndPlayPrintOnlyTheGamesLines) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const auto clip = write_walking_man(work / "clip");
  // 200 ms a pass: play starts near pass 61 and runs some 6 s, spawning and
  // scoring; then Escape, which the game reads in pass 91 and ends with.
  const RunResult run = run_replay("'" + clip.string() + "' --loop --escape-after 90 --fixed-step 200 --seed 1" +
                                       " --desktop 1920x1080 --log '" + (work / "log.jsonl").string() + "'",
                                   work);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto log = read_log(work / "log.jsonl");
  ASSERT_EQ(log.size(), 91u);
  ASSERT_EQ(log.back().state, "PLAYING");
  ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const PassLine& p) { return p.sprites > 0; }));

  // A file needs no permission, and the first device tried (index 0, V4L2)
  // gets the input; the welcome screen and play print nothing past their start.
  EXPECT_THAT(run.out, ElementsAre("Initializing camera", "Ensuring camera permission",
                                   "Camera permission not required", "Opening camera",
                                   "Trying camera index=0, backend=200", "Screen size: 1280x720 (ui_scale=0.75)",
                                   "Initializing pose detector", "Starting welcome screen"));
  EXPECT_TRUE(run.err.empty()) << "standard error:\n" << run.err;
}
