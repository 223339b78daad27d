// Cost of one camera frame on the main loop: crop, mirror, scale and the RGB
// copy, through the camera and as the bare kernels next to OpenCV's own steps.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "allocator_tuning.h"
#include "camera.h"
#include "mirror_scaler.h"

#include "still_device.h"

namespace {

void BM_GetFrame(benchmark::State& state) {
  keep_large_blocks_in_heap();  // as the game does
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

// The 1280x720 camera's crop for a 16:10 screen, as noise.
cv::Mat crop_16_10() {
  cv::Mat crop(720, 1152, CV_8UC3);
  cv::RNG(1).fill(crop, cv::RNG::UNIFORM, 0, 256);
  return crop;
}

// Range 0: OpenCV's worker threads (0: none, -1: its default).
void BM_OpenCvSteps(benchmark::State& state) {
  keep_large_blocks_in_heap();
  const int threads_before = cv::getNumThreads();
  cv::setNumThreads(static_cast<int>(state.range(0)));
  const cv::Mat crop = crop_16_10();
  cv::Mat mirrored, bgr, rgb;  // kept, as the camera keeps its pictures
  for (auto _ : state) {
    cv::flip(crop, mirrored, 1);
    cv::resize(mirrored, bgr, cv::Size(1280, 800), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    benchmark::DoNotOptimize(rgb.data);
  }
  cv::setNumThreads(threads_before);
}

// Range 0: the kernels (0 best, 1 SSE2 only, 2 portable, 3 OpenCV's steps).
void BM_MirrorScaler(benchmark::State& state) {
  keep_large_blocks_in_heap();
  MirrorScaler scaler(static_cast<MirrorScaler::Kernels>(state.range(0)));
  const cv::Mat crop = crop_16_10();
  cv::Mat bgr, rgb;
  for (auto _ : state) {
    scaler.run(crop, cv::Size(1280, 800), bgr, rgb);
    benchmark::DoNotOptimize(rgb.data);
  }
}

}  // namespace

BENCHMARK(BM_GetFrame)
    ->Args({1280, 720, 720})
    ->Args({1920, 1080, 720})
    ->Args({1280, 720, 800})
    ->Args({640, 480, 720})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvSteps)->Arg(0)->Arg(-1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MirrorScaler)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
