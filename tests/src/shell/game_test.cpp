/*
 * Tests for choosing the logical screen size from the desktop, and for the Game shell's start-up,
 * main loop, clean-up and exit status. GameTest builds a GameParts whose camera follows a script
 * of passes: each device read may deliver a frame and posts the events that the next pass of the
 * loop will handle, and reads past the script post Escape to end the run. A FakeScene and several
 * counters record what the game did to the scene and the screen. Start-up sets process-wide state
 * (media, the tick source, settings::UI_SCALE), so TearDown puts it back after every test, whether
 * the game cleaned up or not.
 */
#include "game.h"

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "effects/rainbow_trail.h"
#include "media/event.h"
#include "media/life.h"
#include "media/time.h"
#include "program.h"
#include "settings.h"
#include "shell_fixture.h"

using shell_test::DeviceLog;
using shell_test::DeviceSpec;
using shell_test::lines_of;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Builds a DesktopQuery from two callables: one lists the display sizes, or throws MediaError when
// list_fails is set, and one returns the current mode. Capturing by value lets the query outlive
// the arguments.
DesktopQuery desktop(std::vector<std::pair<int, int>> sizes, std::pair<int, int> mode = {0, 0},
                     bool list_fails = false) {
  return {[=]() -> std::vector<std::pair<int, int>> {
            if (list_fails) throw media::MediaError("SDL_GetNumVideoDisplays: no displays");
            return sizes;
          },
          [=] { return mode; }};
}

}  // namespace

TEST(ChooseLogicalSize, PresetByNearestAspect) {
  struct Case {
    DesktopQuery query;
    int height;
  };
  // The last cases cover fallbacks. With no display list, the current mode is used, and a zero
  // mode means 1920x1080. A zero height is divided as 1, so {1920, 0} gives aspect 1920 and the
  // 720 preset. A zero size gives aspect 0 and the 800 preset.
  const Case cases[] = {
      {desktop({{1920, 1080}}), 720},   {desktop({{1366, 768}}), 720},
      {desktop({{1920, 1200}}), 800},   {desktop({{1440, 900}}), 800},
      {desktop({{2560, 1600}}), 800},   {desktop({{1024, 768}}), 800},
      {desktop({{1280, 1024}}), 800},   {desktop({{2560, 1080}}), 720},
      {desktop({{1520, 900}}), 720},    // exactly between: the first preset wins
      {desktop({}, {0, 0}), 720},       // nothing known: 1920 x 1080 assumed
      {desktop({}, {1280, 1024}), 800},  // empty list: the current mode
      {desktop({{1920, 1080}}, {1280, 1024}, true), 800},  // failing list: the current mode
      {desktop({{1920, 0}, {1024, 768}}), 720},  // first display only; divisor at least 1
      {desktop({{0, 0}}), 800},                 // aspect 0
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const LogicalSizeChoice choice = choose_logical_size(cases[i].query);
    EXPECT_EQ(choice.size, std::make_pair(1280, cases[i].height)) << "case " << i;
    // The scale follows the chosen height: 0.75 for 720, and 800/1080 (about 0.741) for 800.
    EXPECT_DOUBLE_EQ(choice.ui_scale, cases[i].height == 720 ? 0.75 : 800 / 1080.0) << "case " << i;
  }
}

namespace {

// Shared by reference between the fixture and each FakeScene, so the counts survive the scene and
// can be checked after the game is gone.
struct SceneLog {
  int created = 0;
  int updates = 0;
  int draws = 0;
  // One entry per handle_events call lets a test tell passes apart and see which events reached
  // the scene in each one.
  std::vector<std::vector<std::uint32_t>> handled;  // event types per handle_events call
  bool fail_update = false;
};

// A play scene that only records its calls in a SceneLog. Its update throws when fail_update is
// set, which lets a test check how an error inside the loop is handled.
class FakeScene : public PlayScene {
 public:
  explicit FakeScene(SceneLog& log) : log_(log) {}
  void handle_events(const std::vector<media::event::Event>& events) override {
    std::vector<std::uint32_t> types;
    for (const auto& e : events) types.push_back(e.type);
    log_.handled.push_back(types);
  }
  void update() override {
    ++log_.updates;
    if (log_.fail_update) throw std::runtime_error("scene update failed");
  }
  void draw() override { ++log_.draws; }

 private:
  SceneLog& log_;
};

// The key defaults to 0 for events that are not key presses.
media::event::Event event_of(std::uint32_t type, int key = 0) {
  media::event::Event e;
  e.type = type;
  e.key = key;
  return e;
}
// A lambda, so that each use yields a fresh Escape key-down event.
const auto ESCAPE = [] { return event_of(media::event::KEYDOWN, media::event::K_ESCAPE); };
// A user event type, offset from USEREVENT, that the tests expect to reach the scene untouched.
constexpr std::uint32_t OTHER_USER_EVENT = media::event::USEREVENT + 5;

// One pass of the script: whether its camera read delivers a frame, and the
// events to queue for the next pass.
struct Pass {
  // False makes the camera read report failure, which the game logs as "Ignoring empty camera
  // frame." and then skips drawing.
  bool frame = true;
  std::vector<media::event::Event> next_events;
};

class GameTest : public ::testing::Test {
 protected:
  // Resets the global state that start-up or a test changed, so the next test starts from
  // defaults. Start-up, for example, sets UI_SCALE to 0.75.
  void TearDown() override {
    media::quit();
    media::time::use_real_ticks();
    settings::UI_SCALE = 1.0;
  }

  // Parts with a 1920 x 1080 desktop, a camera that follows `script` (read n of
  // the device is pass n - 1; the first is the pre-flight read) and a fake scene.
  GameParts parts(std::vector<Pass> script) {
    GameParts p;
    // Held in a shared_ptr because the read callback is copied into the device spec and must keep
    // the script alive after parts() returns.
    auto passes = std::make_shared<std::vector<Pass>>(std::move(script));
    p.camera = shell_test::fake_platform(
        HostSystem::Other, shell_test::fake_devices(devices, [passes](int, int) {
          DeviceSpec spec;
          spec.read = [passes](cv::Mat& frame, int n) {
            frame = cv::Mat(720, 1280, CV_8UC3, cv::Scalar(0, 100, 0));
            // Read 1 is the pre-flight read at start-up and always succeeds. Read n then maps to
            // script index n - 2, so read 2 plays the first pass.
            if (n == 1) return true;
            const std::size_t pass = static_cast<std::size_t>(n - 2);
            if (pass >= passes->size()) {
              // Past the script: end the run.
              media::event::post(ESCAPE());
              return true;
            }
            // The events are posted during this pass's read, so the loop sees them only in its
            // next pass.
            for (auto e : (*passes)[pass].next_events) media::event::post(std::move(e));
            return (*passes)[pass].frame;
          };
          return spec;
        }));
    p.desktop = desktop({{1920, 1080}});
    p.make_pose = [] { return std::make_unique<Pose>(nullptr); };
    p.check_model = nullptr;  // the fake tracker reads no model
    // Counts calls, so the start-up test can check that the particle images are made exactly once.
    p.make_particle_images = [this] { ++particle_images; };
    // Records the requested size and hands out a FakeScene bound to the fixture's SceneLog.
    p.make_play_scene = [this](media::Surface&, Pose&, media::Clock&, int w, int h) {
      ++scene.created;
      scene_size = {w, h};
      return std::make_unique<FakeScene>(scene);
    };
    p.present = [this] { ++presents; };
    return p;
  }

  // The exit status and the captured output, split into lines, of one run_program call.
  struct StartUp {
    int status = 0;
    std::vector<std::string> out, err;
  };
  // A start-up with the real file checks, which must fail: its status and what it printed.
  static StartUp failed_start_up(GameParts p) {
    // The real model check replaces the null one, so the missing or empty model bundle in the
    // fixture is reported.
    p.check_model = check_real_model;  // the fixture has no model bundle
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    StartUp run;
    // run_program takes a factory, so an exception from the Game constructor is caught inside
    // run_program and turned into the status.
    run.status = run_program([&] { return std::make_unique<Game>(std::move(p)); });
    run.out = lines_of(testing::internal::GetCapturedStdout());
    run.err = lines_of(testing::internal::GetCapturedStderr());
    return run;
  }

  // Provides a fixture asset directory, which tests may change file by file.
  test_support::FixtureAssets assets;
  // Counts the devices created and released, so tests can check that each opened device is
  // released.
  std::shared_ptr<DeviceLog> devices = std::make_shared<DeviceLog>();
  SceneLog scene;
  std::pair<int, int> scene_size;
  int presents = 0;
  int particle_images = 0;
};

}  // namespace

TEST_F(GameTest, StartUpPrintsItsStepsAndSizesTheCamera) {
  testing::internal::CaptureStdout();
  Game game(parts({}));
  EXPECT_THAT(lines_of(testing::internal::GetCapturedStdout()),
              ElementsAre("Initializing camera", "Ensuring camera permission",
                          "Camera permission not required", "Opening camera",
                          "Trying camera index=0, backend=200", "Screen size: 1280x720 (ui_scale=0.75)",
                          "Initializing pose detector"));
  EXPECT_EQ(settings::UI_SCALE, 0.75);
  EXPECT_EQ(game.screen->size(), std::make_pair(1280, 720));
  EXPECT_EQ(particle_images, 1);
  EXPECT_EQ(game.game_state, GameState::WELCOME);
  EXPECT_TRUE(game.running);
  EXPECT_FALSE(game.current_game);
  // The first read after start-up delivers the scripted 1280x720 frame.
  auto frame = game.camera->get_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->bgr.size(), cv::Size(1280, 720));
  game.cleanup();
}

// The 1920x1200 desktop gives a scale of 800/1080, about 0.7407, which is printed with two
// decimals.
TEST_F(GameTest, SixteenTenDisplayPrintsTwoDecimals) {
  GameParts p = parts({});
  p.desktop = desktop({{1920, 1200}});
  testing::internal::CaptureStdout();
  Game game(std::move(p));
  EXPECT_THAT(lines_of(testing::internal::GetCapturedStdout()),
              Contains("Screen size: 1280x800 (ui_scale=0.74)"));
  game.cleanup();
}

TEST_F(GameTest, PassSemanticsAcrossTheSwitchToPlay) {
  // Reading the script: each entry's events arrive in the following pass. Passes 1 to 3 present a
  // frame and pass 4 has none, which gives three presents. The scene is updated only in passes 2
  // and 3, because pass 4 has no frame and pass 5 ends at Escape.
  Game game(parts({
      {true, {event_of(WELCOME_SCREEN_FINISHED)}},  // 1: welcome
      {true, {event_of(OTHER_USER_EVENT)}},         // 2: switch; scene made, updated, drawn
      {true, {event_of(WELCOME_SCREEN_FINISHED)}},  // 3: play
      {false, {ESCAPE()}},                          // 4: play, no frame
      {true, {}},                                   // 5: Escape: events handed over only
  }));
  testing::internal::CaptureStdout();
  game.run();
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(game.game_state, GameState::PLAYING);
  EXPECT_FALSE(game.running);
  EXPECT_EQ(scene.created, 1);  // a second finished event does not make another
  EXPECT_EQ(scene_size, std::make_pair(1280, 720));
  ASSERT_EQ(scene.handled.size(), 3u);  // passes 3, 4 and 5, not the pass of the switch
  EXPECT_THAT(scene.handled[0], Contains(OTHER_USER_EVENT));
  EXPECT_THAT(scene.handled[1], Contains(WELCOME_SCREEN_FINISHED));
  EXPECT_THAT(scene.handled[2], Contains(media::event::KEYDOWN));
  EXPECT_EQ(scene.updates, 2);
  EXPECT_EQ(scene.draws, 2);
  EXPECT_EQ(presents, 3);
  EXPECT_EQ(std::count(out.begin(), out.end(), "Ignoring empty camera frame."), 1);
  EXPECT_EQ(out.front(), "Starting welcome screen");
  game.cleanup();
}

TEST_F(GameTest, EscapeOrCloseInAWelcomePassStillPresentsIt) {
  for (auto stop : {ESCAPE(), event_of(media::event::QUIT)}) {
    presents = 0;
    Game game(parts({}));
    // Posted before run, so the very first welcome pass reads the stop event.
    media::event::post(stop);
    testing::internal::CaptureStdout();
    game.run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(game.game_state, GameState::WELCOME);
    game.cleanup();
  }
}

TEST_F(GameTest, CameraWithoutFramesStillAnswersEscape) {
  // No read delivers a frame. Escape is posted during the third pass's read and ends the fourth
  // pass, and every one of the four passes logs an empty frame.
  GameParts p = parts({{false, {}}, {false, {}}, {false, {ESCAPE()}}, {false, {}}});
  int after_passes = 0;
  p.after_pass = [&] { ++after_passes; };
  Game game(std::move(p));
  testing::internal::CaptureStdout();
  game.run();
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(std::count(out.begin(), out.end(), "Ignoring empty camera frame."), 4);
  EXPECT_EQ(presents, 0);
  EXPECT_EQ(after_passes, 4);  // the pass hook also sees passes without a frame
  game.cleanup();
}

// A camera that delivers a few frames and then nothing: each pass without a
// frame waits about a frame time for events, in real time, so the loop neither
// spins a core nor moves a driven clock, and Escape still ends it.
TEST_F(GameTest, CameraThatStopsWaitsAboutAFramePerPass) {
  // The manual clock is frozen at 1000, and the final check proves that the waits did not move it.
  media::time::use_manual_ticks(1000);
  GameParts p = parts({{true, {}}, {true, {}}, {true, {}}, {false, {}}, {false, {}}, {false, {ESCAPE()}}});
  std::vector<int> waits;
  std::vector<bool> woken;
  // Records each requested timeout and whether an event woke the wait, then passes the result back
  // to the game.
  p.wait_for_events = [&](int ms) {
    waits.push_back(ms);
    woken.push_back(media::event::wait(ms));
    return woken.back();
  };
  Game game(std::move(p));
  testing::internal::CaptureStdout();
  game.run();
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_FALSE(game.running);
  EXPECT_EQ(presents, 4);  // three frames, then the welcome pass that reads Escape
  EXPECT_EQ(std::count(out.begin(), out.end(), "Ignoring empty camera frame."), 3);
  // The waits come from passes 4 to 6. Escape is posted during pass 6's read, so that wait wakes
  // early, and pass 7 then reads Escape.
  ASSERT_EQ(waits.size(), 3u);  // one per pass without a frame, none otherwise
  for (int ms : waits) {
    EXPECT_GE(ms, 10);
    EXPECT_LE(ms, 30);
  }
  EXPECT_THAT(woken, ElementsAre(false, false, true));  // Escape ended the last wait
  EXPECT_EQ(media::time::get_ticks(), 1000u);
  game.cleanup();
}

// The second cleanup prints nothing and releases nothing more: the device count stays 1 and media
// stays shut down.
TEST_F(GameTest, CleanupTwiceHasNoFurtherEffect) {
  Game game(parts({}));
  testing::internal::CaptureStdout();
  game.cleanup();
  game.cleanup();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(devices->released, 1);
  EXPECT_FALSE(media::is_initialized());
}

TEST_F(GameTest, FailingCleanupStepIsReportedAndTheRestStillRuns) {
  GameParts p = parts({});
  // Every release attempt throws "device gone". The error is logged once, because the device
  // counts as released after the first attempt.
  p.camera.open_device = shell_test::fake_devices(devices, [](int, int) {
    DeviceSpec spec;
    spec.release_throws = true;
    return spec;
  });
  Game game(std::move(p));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  game.cleanup();
  game.cleanup();
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("runtime_error: device gone"));
  EXPECT_THAT(out, ElementsAre("Camera cleanup failed: device gone"));  // once: then released
  EXPECT_FALSE(media::is_initialized());
}

// The first pass queues the switch to play. The scene made in the second pass throws on its first
// update, and run_program prints the message last, cleans up and returns 1.
TEST_F(GameTest, ErrorInThePlaySceneEndsWithItsMessageCleanupAndStatusOne) {
  scene.fail_update = true;
  testing::internal::CaptureStdout();
  const int status = run_program([&] {
    auto game = std::make_unique<Game>(parts({{true, {event_of(WELCOME_SCREEN_FINISHED)}}}));
    return game;
  });
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.back(), "scene update failed");
  EXPECT_EQ(devices->released, 1);
  EXPECT_FALSE(media::is_initialized());
}

TEST_F(GameTest, NormalEndCleansUpWithStatusZero) {
  testing::internal::CaptureStdout();
  // Escape arrives in the second pass and ends the loop normally, giving status 0.
  const int status = run_program([&] { return std::make_unique<Game>(parts({{true, {ESCAPE()}}})); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(devices->released, 1);
  EXPECT_FALSE(media::is_initialized());
}

// Every file is read or checked at start-up, none of them waited on: each bad
// one is named once, with its reason, before the pose tracker or the welcome
// screen is made.
TEST_F(GameTest, BadAssetsStopStartUpNamingEachFileWithoutCleanup) {
  // Each file below is made bad in a different way: it is missing, not a PNG, declares an
  // oversized picture, is a FIFO, is a symlink to an endless device, or is a sound that is too
  // long.
  const auto dir = assets.assets();
  std::filesystem::remove(dir / "pose.png");
  std::filesystem::remove(dir / "dwarf.mp3");
  std::ofstream(dir / "rock.png", std::ios::trunc) << "not a picture";
  test_support::write_png_header(dir / "unicorn_dwarf.png", 20000, 20000);
  std::ofstream(dir / "exploding_dwarf.png", std::ios::trunc) << "\xFF\xD8\xFF\xC0 a JPEG";
  for (const char* name : {"bomb.png", "font.ttf"}) {
    std::filesystem::remove(dir / name);
    // Opening a FIFO for reading would block with no writer, so the check must reject it by its
    // file type without opening it.
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0) << name;
  }
  std::filesystem::remove(dir / "bouncy_dwarf-bounce.mp3");
  // /dev/zero never ends, so reading it would never finish. It must be rejected as not a regular
  // file.
  std::filesystem::create_symlink("/dev/zero", dir / "bouncy_dwarf-bounce.mp3");
  test_support::write_silent_mp3(dir / "joker_dwarf-laught.mp3", 3600, test_support::MPEG2_LOW_RATE_FRAMES);
  const StartUp run = failed_start_up(parts({}));
  const auto& out = run.out;
  const auto& err = run.err;
  EXPECT_EQ(run.status, 1);
  // The last progress line is the screen size, so start-up stopped before the pose detector.
  EXPECT_EQ(out.back(), "Screen size: 1280x720 (ui_scale=0.75)");
  const std::pair<const char*, const char*> named[] = {
      {"pose.png", "No such file or directory"},
      {"dwarf.mp3", "No such file or directory"},
      {"rock.png", "not a PNG picture"},
      {"unicorn_dwarf.png", "20000x20000 pixels, more than 8192 on a side"},
      {"exploding_dwarf.png", "not a PNG picture"},
      {"bomb.png", "not a regular file"},
      {"font.ttf", "not a regular file"},
      {"bouncy_dwarf-bounce.mp3", "not a regular file"},
      {"joker_dwarf-laught.mp3", "the sound lasts more than 60 s"},
      {"pose_landmarker_lite.task", "cannot open the model bundle: No such file or directory"},
  };
  for (const auto& [file, reason] : named) {
    const std::string path = (assets.assets() / file).string();
    // Each path appears on exactly one line followed by a colon, so every bad file is reported
    // once.
    EXPECT_EQ(std::count_if(err.begin(), err.end(),
                            [&](const std::string& line) { return line.find(path + ":") != std::string::npos; }),
              1)
        << file;
    EXPECT_THAT(err, Contains(AllOf(HasSubstr(path + ": "), HasSubstr(reason)))) << file;
  }
  EXPECT_THAT(err, Contains(HasSubstr("AssetError: ")));
  // The chain of calls comes before the error, down to the start-up that read the files.
  const auto line_of = [&](const std::string& text) {
    return std::find_if(err.begin(), err.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
           err.begin();
  };
  const auto calls = line_of("Trace (innermost call first):");
  const auto start_up = line_of("Game::Game(");
  const auto error = line_of("AssetError: ");
  EXPECT_LT(calls, start_up);
  EXPECT_LT(start_up, error);
  // The Game constructor threw, so no cleanup ran and media is still initialized. TearDown shuts
  // it down.
  EXPECT_TRUE(media::is_initialized());  // no clean-up ran
}

// An empty file of each kind, the model bundle among them, is named as empty in
// one start-up, before the model would load.
TEST_F(GameTest, EmptyFilesAndAnEmptyModelBundleAreNamedInOneStartUp) {
  const auto path_of = [&](const char* file) { return (assets.assets() / file).string(); };
  const std::pair<const char*, std::string> named[] = {
      {"rock.png", "IMG_Load(" + path_of("rock.png") + "): the file is empty"},
      {"welcome.mp3", "Mix_LoadWAV(" + path_of("welcome.mp3") + "): the file is empty"},
      {"font.ttf", "TTF_OpenFont(" + path_of("font.ttf") + "): the file is empty"},
      {"pose_landmarker_lite.task", "the model bundle is empty (0 bytes)"},
  };
  // Opening with trunc creates each file or empties it.
  for (const auto& [file, reason] : named) std::ofstream(path_of(file), std::ios::trunc);
  const StartUp run = failed_start_up(parts({}));
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, Not(Contains("Initializing pose detector")));
  for (const auto& [file, reason] : named) {
    EXPECT_THAT(run.err, Contains(HasSubstr(path_of(file) + ": " + reason))) << file;
  }
}

// The optional squeaks are read at start-up too: one that does not load is
// reported there and left out, and the game goes on.
TEST_F(GameTest, UnloadableSqueakIsReportedAtStartUp) {
  // The sound set is cached statically. Resetting it makes this start-up load the sounds again
  // instead of reusing a set left by an earlier test.
  RainbowTrail::sounds().reset();
  std::filesystem::remove(assets.assets() / "rainbow-squeek3.mp3");
  testing::internal::CaptureStdout();
  Game game(parts({}));
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  const auto warning = std::find_if(out.begin(), out.end(), [](const std::string& line) {
    // rfind with position 0 only matches at the start, so this is a prefix test on the warning
    // line.
    return line.rfind("Warning: Could not load sound file " + get_asset_path("rainbow-squeek3.mp3") +
                          ". Error: ",
                      0) == 0;
  });
  ASSERT_NE(warning, out.end());
  EXPECT_LT(warning, std::find(out.begin(), out.end(), "Initializing pose detector"));
  ASSERT_TRUE(RainbowTrail::sounds());
  // The set still holds the sounds that did load, with the removed file left out.
  EXPECT_EQ(RainbowTrail::sounds()->size(), 13u);
  game.cleanup();
}

TEST_F(GameTest, NoCameraShowsTheAccessPageWhichEndsTheProcess) {
  struct PageExit {
    int status;
  };
  GameParts p = parts({});
  p.camera.open_device = shell_test::fake_devices(devices, [](int, int) {
    DeviceSpec spec;
    spec.opens = false;
    return spec;
  });
  // Throwing instead of exiting unwinds out of the Game constructor, so the test can read the
  // status the access page would have exited with.
  p.error_page.exit_process = [](int status) { throw PageExit{status}; };
  media::time::use_manual_ticks(0);
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    Game game(std::move(p));
  } catch (const PageExit& exit) {
    status = exit.status;
  }
  const auto out = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(status, 1);
  // The manual clock started at 0, so the access page ran for 10000 ticks of the driven clock
  // before exiting.
  EXPECT_EQ(media::time::get_ticks(), 10000u);
  EXPECT_EQ(out.back(), "Showing access error");
  EXPECT_THAT(out, Contains("CameraAccessError: Unable to access the camera."));
  EXPECT_THAT(out, ::testing::Not(Contains("Initializing pose detector")));
  // Equal counts mean every device the camera opened was released before the page ended the
  // process.
  EXPECT_EQ(devices->created, devices->released);
}
