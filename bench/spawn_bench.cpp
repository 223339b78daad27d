// What a spawn costs with the game's own pictures and sounds, kind by kind, and
// how much resident memory spinning jokers take. Run from the build folder (it
// reads ./assets) with the dummy SDL drivers, e.g.
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bench/spawn_bench
// Run the joker figures one per process (--benchmark_filter=JokerMemory/8$):
// freed memory stays with the process and would blur the next figure.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#include "asset_store.h"
#include "dwarfs/dwarfs.h"
#include "effects/rainbow_trail.h"
#include "game_wiring.h"
#include "media/life.h"
#include "media/sound.h"
#include "media/time.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"
#include "utils.h"

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

// The media layer with a mixer, the real assets and the game's UI scale;
// false when ./assets is not there.
bool set_up(benchmark::State& state, double ui_scale) {
  static const bool ready = [] {
    media::init();
    media::mixer::init(44100, -16, 2, 512);
    media::mixer::set_num_channels(16);
    return true;
  }();
  (void)ready;
  const auto here = std::filesystem::current_path();
  if (!std::filesystem::exists(here / "assets" / "dwarf2.png")) {
    state.SkipWithError("run from the build folder: no ./assets/dwarf2.png");
    return false;
  }
  set_asset_base_dir(here.string());
  settings::UI_SCALE = ui_scale;
  load_real_assets();  // as the game does at start-up
  return true;
}

double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Arg: index into ALL_DWARFS, or its size for a bomb.
void BM_SpawnKind(benchmark::State& state) {
  if (!set_up(state, 0.75)) return;
  const auto k = static_cast<std::size_t>(state.range(0));
  state.SetLabel(k < ALL_DWARFS.size() ? ALL_DWARFS[k].name : "Bomb");
  random_gen::seed(1);
  for (auto _ : state) {
    std::shared_ptr<BaseDwarf> d = k < ALL_DWARFS.size() ? ALL_DWARFS[k].make(kW, kH)
                                                         : std::make_shared<Bomb>(kW, kH);
    benchmark::DoNotOptimize(d.get());
    state.PauseTiming();
    d.reset();  // a dwarf's end is not part of its spawn
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SpawnKind)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// A stone dwarf hit in the middle of the screen, where it turns to stone.
void BM_TurnToStone(benchmark::State& state) {
  if (!set_up(state, 0.75)) return;
  media::time::use_manual_ticks(100000);
  for (auto _ : state) {
    state.PauseTiming();
    sprite::LayeredGroup group;  // only a dwarf in play turns
    auto d = std::make_shared<RockDwarf>(kW, kH);
    group.add(d);
    d->rect.set_center(kW / 2, kH / 2);
    state.ResumeTiming();
    d->hit(0, 0, nullptr);
    if (!d->is_rock) state.SkipWithError("the dwarf did not turn");
  }
  media::time::use_real_ticks();
}
// Each iteration builds a dwarf outside the timing, so the count is fixed.
BENCHMARK(BM_TurnToStone)->Iterations(200)->Unit(benchmark::kMillisecond);

// What the store adds to start-up: every file read and decoded, the sprite
// sizes made, the squeak set read.
void BM_LoadGameAssets(benchmark::State& state) {
  if (!set_up(state, 0.75)) return;
  for (auto _ : state) {
    AssetStore::shared().clear();
    RainbowTrail::sounds().reset();
    load_real_assets();
  }
}
BENCHMARK(BM_LoadGameAssets)->Unit(benchmark::kMillisecond);

// Resident growth with N jokers alive at UI scale 1.0 after each has turned
// through every angle.
void BM_JokerMemory(benchmark::State& state) {
  if (!set_up(state, 1.0)) return;
  const auto n = static_cast<int>(state.range(0));
  double growth = 0;
  for (auto _ : state) {
    const double before = resident_mb();
    std::vector<std::shared_ptr<JokerDwarf>> jokers;
    for (int i = 0; i < n; ++i) {
      jokers.push_back(std::make_shared<JokerDwarf>(kW, kH));
      jokers.back()->rect.set_center(kW / 2, kH / 2);
    }
    sprite::LayeredGroup group;
    for (auto& j : jokers) group.add(j);
    for (int frame = 0; frame < 72; ++frame) {
      for (auto& j : jokers) {
        j->rect.set_center(kW / 2, kH / 2);  // keep it on screen
        j->update();
      }
    }
    growth = resident_mb() - before;
    benchmark::DoNotOptimize(jokers.data());
  }
  state.counters["resident_growth_MB"] = growth;
}
BENCHMARK(BM_JokerMemory)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
