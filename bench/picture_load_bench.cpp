// Start-up cost of the game's pictures: every PNG of the build's assets folder
// (beside the executable, or the folder in WOBBLIX_PICTURES) loaded once per
// iteration, e.g. picture_load_bench --benchmark_repetitions=9.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/media.h"

namespace {

std::vector<std::string> pictures() {
  std::filesystem::path dir;
  if (const char* p = std::getenv("WOBBLIX_PICTURES")) {
    dir = p;
  } else {
    std::error_code ec;
    dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "assets";
  }
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
  }
  return paths;
}

void BM_LoadGamePictures(benchmark::State& state) {
  const std::vector<std::string> paths = pictures();
  if (paths.empty()) return state.SkipWithError("no pictures in the assets folder");
  for (auto _ : state) {
    for (const std::string& p : paths) benchmark::DoNotOptimize(media::Surface::load(p).pixels());
  }
  state.counters["pictures"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_LoadGamePictures)->Unit(benchmark::kMillisecond);

}  // namespace
