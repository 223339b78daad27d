// One whole play pass at 1280 x 720, run by the game's own pass function, and its
// parts: frame prep, pose tracking, skeleton, background, 30 mixed sprites
// updated and drawn with the read-outs, and the present. Real pictures, sounds
// and pose model from the build's assets. The whole pass is also stated as a
// multiple of the core's limit for one tracked frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "allocator_tuning.h"
#include "camera.h"
#include "dwarf_attack_game.h"
#include "dwarfs/dwarfs.h"
#include "game.h"
#include "effects/dust_effect.h"
#include "effects/explosion.h"
#include "effects/rainbow_trail.h"
#include "effects/teleport_effect.h"
#include "game_wiring.h"
#include "media/display.h"
#include "media/event.h"
#include "media/life.h"
#include "pose.h"
#include "random.h"
#include "settings.h"
#include "utils.h"
#include "welcome_screen.h"

#include "fma_peak.h"
#include "still_device.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
// One tracked frame's arithmetic: the landmark model's multiply-adds and the crop,
// about 0.345 GFLOP. A pass is measured against the time the core needs for it.
constexpr double kTrackedFrameFlops = 0.345e9;

cv::Mat standing_man() {
  const cv::Mat photo =
      cv::imread(std::string(WOBBLIX_TEST_DATA_DIR) + "/pose/images/opencv_basketball1.png", cv::IMREAD_COLOR);
  if (photo.empty()) throw std::runtime_error("cannot read the basketball picture");
  cv::Mat man;
  cv::resize(photo(cv::Rect(0, 40, 230, 440)), man, cv::Size(), 680.0 / 440, 680.0 / 440, cv::INTER_AREA);
  cv::Mat frame(kH, kW, CV_8UC3, cv::Scalar(120, 125, 130));
  man.copyTo(frame(cv::Rect(500, kH - man.rows, man.cols, man.rows)));
  return frame;
}

// The sprite mix kept in the group: every dwarf kind, bombs, bursts of each
// kind and one rainbow trail, 30 in all.
const std::map<std::string, int>& sprite_mix() {
  static const std::map<std::string, int> mix = [] {
    std::map<std::string, int> m;
    for (const auto& kind : ALL_DWARFS) m[kind.name] = 2;
    m["Dwarf2"] += 2;
    m["Bomb"] = 4;
    m["Explosion"] = 3;
    m["DustEffect"] = 2;
    m["TeleportEffect"] = 2;
    m["RainbowTrail"] = 1;
    return m;
  }();
  return mix;
}

std::string class_of(sprite::Sprite* s) {
  if (dynamic_cast<Explosion*>(s)) return "Explosion";
  if (dynamic_cast<DustEffect*>(s)) return "DustEffect";
  if (dynamic_cast<TeleportEffect*>(s)) return "TeleportEffect";
  if (dynamic_cast<RainbowTrail*>(s)) return "RainbowTrail";
  return dynamic_cast<HittableSprite*>(s)->kind_name();
}

std::pair<double, double> somewhere() {
  return {static_cast<double>(random_gen::randint(150, kW - 150)),
          static_cast<double>(random_gen::randint(120, kH - 120))};
}

// The game itself, in its play state, on a camera that shows a standing man.
struct PassRig {
  PassRig() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    random_gen::seed(7);
    keep_large_blocks_in_heap();  // as run_program does for the game
    GameParts parts;
    parts.camera.system = HostSystem::Other;
    parts.camera.open_device = [](int, int) { return std::make_unique<StillDevice>(standing_man()); };
    const std::pair<int, int> desktop{1920, 1080};  // 16:9, so the game picks 1280 x 720
    parts.desktop = {[desktop] { return std::vector<std::pair<int, int>>{desktop}; }, [desktop] { return desktop; }};
    // Full-size sprites and effects, the heaviest case, as this bench has always measured.
    parts.make_particle_images = [] {
      settings::UI_SCALE = 1.0;
      make_real_particle_images();
    };
    parts.make_pose = [this] {
      try {
        return std::make_unique<Pose>();
      } catch (const std::exception& e) {
        pose_error = e.what();
        return std::make_unique<Pose>(nullptr);
      }
    };
    parts.make_play_scene = [this](media::Surface& screen, Pose& pose, media::Clock& clock, int w,
                                   int h) -> std::unique_ptr<PlayScene> {
      auto made = std::make_unique<PlaySceneOf<DwarfAttackGame>>(screen, pose, clock, w, h);
      scene = &made->scene();
      return made;
    };
    std::ostringstream quiet;
    auto* old = std::cout.rdbuf(quiet.rdbuf());
    game = std::make_unique<Game>(std::move(parts));
    // The welcome screen's end, handed over by one pass, switches the game to play.
    media::event::Event finished;
    finished.type = WELCOME_SCREEN_FINISHED;
    media::event::post(finished);
    game->run_pass();
    std::cout.rdbuf(old);
    if (game->game_state != GameState::PLAYING || !scene) throw std::runtime_error("the game did not start playing");
    screen = game->screen;
    camera = game->camera.get();
    pose = game->pose.get();
    frame = *camera->get_frame();
    for (int i = 0; i < 5; ++i) pose->update(frame.rgb, kW, kH);  // settle into tracking
  }
  ~PassRig() { game->cleanup(); }

  // Brings the group back to the mix; sprites that left or finished are replaced.
  void top_up() {
    std::map<std::string, int> have;
    for (const auto& s : scene->dwarfs.sprites()) ++have[class_of(s.get())];
    for (const auto& [name, want] : sprite_mix()) {
      for (int n = have[name]; n < want; ++n) add(name);
    }
    media::event::get();  // wipe events of passes not handed on
  }

  void add(const std::string& name) {
    std::shared_ptr<HittableSprite> s;
    const auto [x, y] = somewhere();
    if (name == "Explosion") {
      s = std::make_shared<Explosion>(std::make_pair(x, y));
      s->_layer = 2;
    } else if (name == "DustEffect") {
      s = std::make_shared<DustEffect>(std::make_pair(x, y));
      s->_layer = 2;
    } else if (name == "TeleportEffect") {
      s = std::make_shared<TeleportEffect>(std::make_pair(x, y));
      s->_layer = 2;
    } else if (name == "RainbowTrail") {
      auto trail = std::make_shared<RainbowTrail>(kW, kH);
      for (int i = 0; i < 40; ++i) {
        trail->add_segment(media::Vec2(100 + i * 25.0, 150 + (i % 7) * 30.0),
                           media::Vec2(125 + i * 25.0, 150 + ((i + 1) % 7) * 30.0));
      }
      trail->_layer = 0;
      s = trail;
    } else {
      std::shared_ptr<BaseDwarf> d;
      if (name == "Bomb") {
        d = std::make_shared<Bomb>(kW, kH);
      } else {
        for (const auto& kind : ALL_DWARFS) {
          if (kind.name == name) d = kind.make(kW, kH);
        }
      }
      d->rect.set_center(x, y);
      d->speed_x = random_gen::uniform(-1.5, 1.5);
      d->speed_y = random_gen::uniform(-1.5, 1.5);
      s = d;
    }
    scene->dwarfs.add(s);
  }

  std::unique_ptr<Game> game;
  std::string pose_error;
  DwarfAttackGame* scene = nullptr;
  media::Surface* screen = nullptr;
  Camera* camera = nullptr;
  Pose* pose = nullptr;
  CameraFrame frame;
};

PassRig& rig() {
  static PassRig r;
  return r;
}

bool need_pose(benchmark::State& state) {
  if (rig().pose_error.empty()) return true;
  state.SkipWithError(("no pose model: " + rig().pose_error).c_str());
  return false;
}

void BM_PlayPass(benchmark::State& state) {
  PassRig& r = rig();
  if (!need_pose(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    r.top_up();
    state.ResumeTiming();
    r.game->run_pass();
  }
  state.counters["pose_found"] = r.pose->pose_found;
  state.counters["sprites"] = static_cast<double>(r.scene->dwarfs.size());
  state.counters["peak_GFLOPs"] = bench::fma_peak_flops() / 1e9;
  bench::report_limit_ratio(state, kTrackedFrameFlops, "x_tracked_limit");
}

void BM_FramePrep(benchmark::State& state) {
  PassRig& r = rig();
  for (auto _ : state) benchmark::DoNotOptimize(r.camera->get_frame());
}

void BM_PoseUpdateTracking(benchmark::State& state) {
  PassRig& r = rig();
  if (!need_pose(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(r.pose->update(r.frame.rgb, kW, kH));
  state.counters["pose_found"] = r.pose->pose_found;
}

void BM_DrawSkeleton(benchmark::State& state) {
  PassRig& r = rig();
  if (!need_pose(state)) return;
  r.pose->update(r.frame.rgb, kW, kH);
  cv::Mat bgr = r.frame.bgr.clone();
  for (auto _ : state) r.pose->draw_landmarks(bgr);
}

void BM_Background(benchmark::State& state) {
  PassRig& r = rig();
  for (auto _ : state) {
    const media::Surface background = media::Surface::wrap_bgr(
        r.frame.bgr.data, r.frame.bgr.cols, r.frame.bgr.rows, static_cast<int>(r.frame.bgr.step));
    r.screen->blit(background, 0, 0);
  }
}

// The scene's update with the tracked body: hit test, wipe test, 30 sprites.
void BM_SceneUpdate(benchmark::State& state) {
  PassRig& r = rig();
  r.pose->update(r.frame.rgb, kW, kH);
  for (auto _ : state) {
    state.PauseTiming();
    r.top_up();
    state.ResumeTiming();
    r.scene->update();
  }
}

// The scene's draw: 30 sprites in layer order, body-part circles, read-outs.
void BM_SceneDraw(benchmark::State& state) {
  PassRig& r = rig();
  for (auto _ : state) {
    state.PauseTiming();
    r.top_up();
    state.ResumeTiming();
    r.scene->draw();
  }
}

// The read-outs (and body-part circles) alone: the scene's draw with no sprites.
void BM_ReadOuts(benchmark::State& state) {
  PassRig& r = rig();
  std::vector<sprite::SpritePtr> kept = r.scene->dwarfs.sprites();
  r.scene->dwarfs.empty_group();
  for (auto _ : state) r.scene->draw();
  for (const auto& s : kept) r.scene->dwarfs.add(s);
}

void BM_Present(benchmark::State& state) {
  rig();
  for (auto _ : state) media::display::flip();
}

}  // namespace

BENCHMARK(BM_PlayPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FramePrep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PoseUpdateTracking)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawSkeleton)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadOuts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
