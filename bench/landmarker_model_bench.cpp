// Load and invoke times of the two pose models. Needs the model bundle in the build's
// assets folder (scripts/fetch_model.sh); run from the build root or pass its path in
// WOBBLIX_BUNDLE. Threads: the benchmark argument. x_limit: an invoke as a multiple of
// the model's multiply-adds x 2 at one core's FMA peak.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fma_peak.h"
#include "landmarker/model.h"
#include "landmarker/pose_landmarker.h"

namespace {

std::string bundle_path() {
  if (const char* p = std::getenv("WOBBLIX_BUNDLE")) return p;
  // Benchmarks land in the build root, beside assets/.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / "assets" / "pose_landmarker_lite.task").string();
}

const std::vector<std::uint8_t>* member(const char* name) {
  static const std::string path = bundle_path();
  if (!std::filesystem::exists(path)) return nullptr;
  static std::vector<std::uint8_t> detector = landmarker::read_bundle_member(path, "pose_detector.tflite");
  static std::vector<std::uint8_t> landmarks = landmarker::read_bundle_member(path, "pose_landmarks_detector.tflite");
  return std::string(name) == "pose_detector.tflite" ? &detector : &landmarks;
}

const std::vector<std::string> kLandmarkOutputs = {"Identity", "Identity_1", "Identity_3", "Identity_4"};

void fill(landmarker::Model& m) {
  auto in = m.input();
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.0007f * static_cast<float>(i)) + 0.3f;
}

void BM_LoadLandmarkModel(benchmark::State& state) {
  const auto* bytes = member("pose_landmarks_detector.tflite");
  if (!bytes) return state.SkipWithError("no model bundle");
  for (auto _ : state) benchmark::DoNotOptimize(landmarker::Model::load(*bytes, "landmarks", kLandmarkOutputs));
}

void BM_LoadDetector(benchmark::State& state) {
  const auto* bytes = member("pose_detector.tflite");
  if (!bytes) return state.SkipWithError("no model bundle");
  for (auto _ : state) benchmark::DoNotOptimize(landmarker::Model::load(*bytes, "detector"));
}

// The start-up check (the bundle read, its zip directory walked) against reading
// one member, which the load does twice.
void BM_CheckModelBundle(benchmark::State& state) {
  const std::string path = bundle_path();
  if (!std::filesystem::exists(path)) return state.SkipWithError("no model bundle");
  for (auto _ : state) landmarker::PoseLandmarker::check_model_bundle(path);
}

void BM_ReadDetectorMember(benchmark::State& state) {
  const std::string path = bundle_path();
  if (!std::filesystem::exists(path)) return state.SkipWithError("no model bundle");
  for (auto _ : state) benchmark::DoNotOptimize(landmarker::read_bundle_member(path, "pose_detector.tflite"));
}

void run_invoke(benchmark::State& state, const char* name, const std::vector<std::string>& outputs) {
  const auto* bytes = member(name);
  if (!bytes) return state.SkipWithError("no model bundle");
  auto model = landmarker::Model::load(*bytes, name, outputs, landmarker::Backend::Xnnpack,
                                       static_cast<int>(state.range(0)));
  fill(*model);
  model->invoke();  // warm the caches
  for (auto _ : state) {
    model->invoke();
    benchmark::DoNotOptimize(model->output(0).data());
  }
  bench::report_limit_ratio(state, 2.0 * static_cast<double>(model->multiply_adds()));
}

void BM_InvokeLandmarks256(benchmark::State& state) { run_invoke(state, "pose_landmarks_detector.tflite", kLandmarkOutputs); }
void BM_InvokeDetector224(benchmark::State& state) { run_invoke(state, "pose_detector.tflite", {}); }

}  // namespace

BENCHMARK(BM_LoadLandmarkModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDetector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckModelBundle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDetectorMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokeLandmarks256)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvokeDetector224)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
