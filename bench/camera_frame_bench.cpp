// Cost of one camera frame on the main loop: crop, mirror, resize and the RGB copy.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include <opencv2/videoio.hpp>

#include "camera.h"

#include "still_device.h"

namespace {


void BM_GetFrame(benchmark::State& state) {
  const int cam_w = static_cast<int>(state.range(0));
  const int cam_h = static_cast<int>(state.range(1));
  const int screen_h = static_cast<int>(state.range(2));
  CameraPlatform platform;
  platform.system = HostSystem::Other;
  platform.open_device = [=](int, int) { return std::make_unique<StillDevice>(cam_w, cam_h); };
  std::ostringstream quiet;
  auto* old = std::cout.rdbuf(quiet.rdbuf());
  Camera camera(1280, screen_h, platform);
  std::cout.rdbuf(old);
  for (auto _ : state) {
    auto frame = camera.get_frame();
    benchmark::DoNotOptimize(frame);
  }
}

}  // namespace

BENCHMARK(BM_GetFrame)
    ->Args({1280, 720, 720})
    ->Args({1920, 1080, 720})
    ->Args({1280, 720, 800})
    ->Args({640, 480, 720})
    ->Unit(benchmark::kMicrosecond);
