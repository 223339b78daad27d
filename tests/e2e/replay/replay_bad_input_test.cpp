// Broken files and command lines: the run fails with a message and status 1
// (2 for the harness's own usage errors), never with a crash.
#include <filesystem>
#include <fstream>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "replay_run_fixture.h"

using namespace replay_test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

const std::string kCyclist = (test_data_dir() / "pose/videos/meca_g1_cyclist.avi").string();

std::string shell_arg(const fs::path& p) { return "'" + p.string() + "'"; }

// Three plain grey pictures: an input used up within the first passes.
fs::path write_short_clip(const fs::path& dir) {
  fs::create_directories(dir);
  const cv::Mat grey(360, 640, CV_8UC3, cv::Scalar(128, 128, 128));
  for (const char* name : {"a.png", "b.png", "c.png"}) cv::imwrite((dir / name).string(), grey);
  return dir;
}

}  // namespace

// Every file is read at start-up, so a kind's missing picture stops the run
// before the welcome screen instead of at that kind's first spawn, and an
// oversized picture is refused without being decoded.
TEST(ReplayBadInput, BadPicturesStopStartUpBeforeTheWelcomeScreen) {
  TempDir work;
  const fs::path assets = copy_assets(work / "base");
  fs::remove(assets / "unicorn_dwarf.png");
  test_support::write_png_header(assets / "pose.png", 20000, 20000);
  const RunResult run = run_replay(shell_arg(kCyclist) + " --frames 3000 --fixed-step 100 --seed 1 --desktop 1920x1080"
                                       " --assets-from " + shell_arg(work / "base"),
                                   work);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(count_lines(run.out, "Starting welcome screen"), 0);
  EXPECT_EQ(count_lines(run.out, "Initializing pose detector"), 0);
  EXPECT_THAT(run.err, HasSubstr((assets / "unicorn_dwarf.png").string() + ": "));
  EXPECT_THAT(run.err, HasSubstr("IMG_Load(" + (assets / "pose.png").string() +
                                 "): the picture is 20000x20000 pixels, more than 8192 on a side"));
}

// A bundle whose zip directory does not list both models is named at start-up
// with the other bad files, in the words the load would use, before it loads.
TEST(ReplayBadInput, UnusableModelBundleIsNamedWithTheOtherBadFiles) {
  TempDir work;
  const fs::path assets = copy_assets(work / "base");
  const fs::path bundle = assets / "pose_landmarker_lite.task";
  const fs::path rock = assets / "rock.png";
  std::ofstream(rock, std::ios::trunc);
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;
  };
  std::vector<Case> cases = {{"empty", "", "the model bundle is empty (0 bytes)"},
                             {"not a zip", "this is no model\n", "not a readable zip archive"}};
  if (fs::exists(bundle)) {
    std::ifstream in(bundle, std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    cases.push_back({"truncated", whole.substr(0, whole.size() / 2), "not a readable zip archive"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(bundle, std::ios::binary | std::ios::trunc) << c.bytes;
    const RunResult run = run_replay(shell_arg(kCyclist) + " --frames 5 --desktop 1920x1080 --assets-from " +
                                         shell_arg(work / "base"),
                                     work);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count_lines(run.out, "Initializing pose detector"), 0);
    EXPECT_THAT(run.err, HasSubstr(bundle.string() + ": " + c.fault));
    EXPECT_THAT(run.err, HasSubstr(rock.string() + ": IMG_Load(" + rock.string() + "): the file is empty"));
  }
}

// A model broken inside an intact zip is found only when it loads: the run
// ends there with a trace.
TEST(ReplayBadInput, CorruptModelEndsStartUpWithATrace) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const fs::path assets = copy_assets(work / "base");
  const fs::path bundle = assets / "pose_landmarker_lite.task";
  std::string corrupt;
  {
    std::ifstream in(bundle, std::ios::binary);
    corrupt.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (std::size_t i = corrupt.size() / 5; i < corrupt.size() / 5 + 100000; ++i) corrupt[i] = '\xAB';
  std::ofstream(bundle, std::ios::binary | std::ios::trunc) << corrupt;
  const RunResult run = run_replay(shell_arg(kCyclist) + " --frames 5 --desktop 1920x1080 --assets-from " +
                                       shell_arg(work / "base"),
                                   work);
  EXPECT_EQ(run.status, 1);  // not killed by a signal
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), "Initializing pose detector");
  // The trace ends with the message, which names the bundle once.
  const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
  EXPECT_THAT(last, HasSubstr("LandmarkerError: PoseLandmarker::create_from_options: " + bundle.string() + ": "));
  EXPECT_EQ(last.find(bundle.string()), last.rfind(bundle.string())) << last;
}

// The font is checked with the pictures and sounds, before the model loads, so
// one start-up names both missing files.
TEST(ReplayBadInput, MissingFontIsNamedWithTheOtherBadFiles) {
  if (!have_model()) GTEST_SKIP() << "no pose model bundle in the build (scripts/fetch_model.sh)";
  TempDir work;
  const fs::path assets = copy_assets(work / "base");
  fs::remove(assets / "font.ttf");
  fs::remove(assets / "bomb.png");
  const RunResult run = run_replay(shell_arg(kCyclist) + " --frames 5 --desktop 1920x1080 --assets-from " +
                                       shell_arg(work / "base"),
                                   work);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr((assets / "bomb.png").string() + ": "));
  EXPECT_THAT(run.err, HasSubstr((assets / "font.ttf").string() + ": "));
  EXPECT_EQ(count_lines(run.out, "Initializing pose detector"), 0);
}

TEST(ReplayBadInput, HarnessUsageErrors) {
  TempDir work;
  const std::pair<std::string, std::string> cases[] = {
      {"", "no input given"},
      {shell_arg(work / "missing.avi"), "no such input"},
      {shell_arg(work.path()), "no pictures in folder"},
      {shell_arg(kCyclist) + " --frames 0", "--frames must be at least 1"},
      {shell_arg(kCyclist) + " --screenshot 3", "expected K:FILE.png"},
      // Said before the run, not once the screenshot's pass comes.
      {shell_arg(kCyclist) + " --frames 5 --screenshot 5:" + shell_arg(work / "x.xyz"), "cannot write .xyz pictures"},
      {shell_arg(kCyclist) + " --frames 5 --screenshot 5:" + shell_arg(work / "shot"), "names no picture format"},
      {shell_arg(kCyclist) + " --fixed-step fast", "not a number"},
      {shell_arg(kCyclist) + " --colour", "unknown option --colour"},
  };
  for (const auto& [args, message] : cases) {
    const RunResult run = run_replay(args, work);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_THAT(run.err, HasSubstr(message)) << args;
    EXPECT_TRUE(run.out.empty()) << args;
  }
}

// A log or screenshot that did not land fails the run, naming the file and the
// system's reason, however far the run got; so does one whose pass never came.
TEST(ReplayBadInput, LostResultsFailTheRun) {
  TempDir work;
  fs::create_symlink("/dev/full", work / "full.png");
  const std::string run5 = shell_arg(kCyclist) + " --frames 5 --fixed-step 50 --desktop 1920x1080 ";
  const std::string short_clip = shell_arg(write_short_clip(work / "clip")) + " --fixed-step 50 --desktop 1920x1080 ";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {run5 + "--log /dev/full", 1, "log file '/dev/full': fflush: No space left on device"},
      {run5 + "--log " + shell_arg(work / "none/log.jsonl"), 2,
       "log file '" + (work / "none/log.jsonl").string() + "': fopen: No such file or directory"},
      {run5 + "--screenshot 3:" + shell_arg(work / "full.png"), 1,
       "screenshot '" + (work / "full.png").string() + "': fwrite: No space left on device"},
      {run5 + "--screenshot 3:" + shell_arg(work / "none/shot.png"), 1,
       "screenshot '" + (work / "none/shot.png").string() + "': fopen: No such file or directory"},
      {shell_arg(kCyclist) + " --screenshot 6:" + shell_arg(work / "late.png") + " --frames 5", 2,
       "--screenshot: pass 6 comes after the last pass (--frames 5)"},
      // The input runs out, and the player quits long before pass 1000.
      {short_clip + "--escape-after 10 --screenshot 1000:" + shell_arg(work / "late.png"), 1,
       "screenshot '" + (work / "late.png").string() + "' for pass 1000 not taken: the run ended after pass 11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Refused command lines need no model; runs that get going do.
    if (c.status != 2 && !have_model()) continue;
    const RunResult run = run_replay(c.args, work);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.err, HasSubstr("wobblix_replay: " + c.message));
    for (const auto& line : run.out) EXPECT_THAT(line, Not(HasSubstr("wobblix_replay")));
  }
  EXPECT_FALSE(fs::exists(work / "late.png"));
}
