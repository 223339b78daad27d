// Frame cost of the bursts and of the rainbow wipe test.
#include <benchmark/benchmark.h>

#include <memory>

#include "effects/dust_effect.h"
#include "effects/explosion.h"
#include "effects/rainbow_trail.h"
#include "media/event.h"
#include "media/life.h"
#include "particle_generator.h"
#include "random.h"
#include "settings.h"
#include "sprite/group.h"

namespace {

void make_particle_images() {
  create_particle_image();
  create_teleport_particle_image();
  create_dust_particle_image(32);
}

// One update of a fresh burst (all particles alive and at full size: the
// heaviest frame). Building the burst is left out of the timing.
// state.range(0): UI scale in percent (75 as in the 16:9 game, 100 at full size).
template <class Burst, class... Args>
void run_burst_update(benchmark::State& state, Args... args) {
  settings::UI_SCALE = static_cast<double>(state.range(0)) / 100.0;
  make_particle_images();
  random_gen::seed(42);
  std::size_t particles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto burst = std::make_shared<Burst>(std::pair<double, double>{640, 360}, args...);
    particles = burst->particles.size();
    state.ResumeTiming();
    burst->update();
    benchmark::DoNotOptimize(burst->image.pixels());
  }
  state.counters["particles"] = static_cast<double>(particles);
}

void BM_ExplosionUpdateScale15(benchmark::State& state) { run_burst_update<Explosion>(state, 1.5); }
BENCHMARK(BM_ExplosionUpdateScale15)->Arg(75)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DustUpdateMultiplier35(benchmark::State& state) { run_burst_update<DustEffect>(state, 3.5); }
BENCHMARK(BM_DustUpdateMultiplier35)->Arg(75)->Arg(100)->Unit(benchmark::kMicrosecond);

// One wipe test with a full-screen trail painted across the screen and six
// body parts, two of them over paint.
void BM_CheckRainbowWash(benchmark::State& state) {
  media::init();
  settings::UI_SCALE = 0.75;
  RainbowTrail::sounds().emplace();  // silent: no squeak files needed
  sprite::LayeredGroup group;
  auto trail = std::make_shared<RainbowTrail>(1280, 720);
  trail->_layer = 0;
  group.add(trail);
  for (int x = 0; x < 1280; x += 40) trail->add_segment({double(x), 360.0}, {double(x + 40), 380.0});
  BodyPartMetrics metrics = {
      {"left_hand", {{300, 360}, 40}},  {"right_hand", {{900, 370}, 40}},
      {"left_foot", {{500, 650}, 30}},  {"right_foot", {{700, 650}, 30}},
      {"left_knee", {{520, 550}, 40}},  {"right_knee", {{680, 550}, 40}},
  };
  constexpr std::uint32_t kWashEvent = media::event::USEREVENT + 2;
  for (auto _ : state) {
    check_rainbow_wash(group, metrics, kWashEvent);
    state.PauseTiming();
    media::event::clear();
    state.ResumeTiming();
  }
  RainbowTrail::sounds().reset();
  media::quit();
}
BENCHMARK(BM_CheckRainbowWash)->Unit(benchmark::kMicrosecond);

}  // namespace
