// One play frame (update + draw) with dwarfs in flight, and the cost of one
// spawn (picture load and smooth scaling), which lands in a frame once a second.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/support/play_fixture.h"
#include "dwarf_attack_game.h"
#include "dwarfs/dwarfs.h"
#include "media/clock.h"
#include "media/time.h"
#include "random.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

void BM_PlayFrame(benchmark::State& state) {
  test_support::init_media();
  test_support::FixtureAssets assets;
  media::time::use_manual_ticks(20000);
  random_gen::seed(1);
  media::Surface screen = media::Surface::create(kW, kH);
  Pose pose(nullptr);
  media::Clock clock;
  DwarfAttackGame scene(screen, pose, clock, kW, kH);
  pose.pose_found = true;
  pose.body_part_metrics = BodyPartMetrics{
      {"left_hand", {{100, 100}, 40}},  {"right_hand", {{1180, 100}, 40}},
      {"left_foot", {{500, 680}, 30}},  {"right_foot", {{780, 680}, 30}},
      {"left_knee", {{520, 520}, 40}}, {"right_knee", {{760, 520}, 40}}};
  const auto count = static_cast<int>(state.range(0));
  std::uint32_t tick = 20000;
  for (auto _ : state) {
    state.PauseTiming();
    // Keep `count` dwarfs in the middle of the screen, drifting slowly.
    while (static_cast<int>(scene.dwarfs.size()) < count) {
      auto d = std::make_shared<Dwarf2>(kW, kH);
      d->rect.set_center(random_gen::randint(300, 980), random_gen::randint(200, 520));
      d->speed_x = d->speed_y = 0.0;
      scene.dwarfs.add(d);
    }
    tick += 16;
    media::time::set_manual_ticks(tick);
    screen.fill({200, 200, 200});
    state.ResumeTiming();
    scene.update();
    scene.draw();
  }
  media::time::use_real_ticks();
}
BENCHMARK(BM_PlayFrame)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_SpawnDwarf(benchmark::State& state) {
  test_support::init_media();
  test_support::FixtureAssets assets;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::make_shared<Dwarf2>(kW, kH));
  }
}
BENCHMARK(BM_SpawnDwarf)->Unit(benchmark::kMillisecond);

}  // namespace
